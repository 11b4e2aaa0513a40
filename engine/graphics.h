#pragma once
// The renderer's quality switches. Nothing is drawn headless: the values are kept for the renderer to
// read and for the game to read back. The frame-rate cap is the application's (targetFrameRate).
namespace engine {

class Engine;

enum class ShadowQuality { Disable, HardOnly, All };
enum class ShadowResolution { Low, Medium, High, VeryHigh };
enum class AnisotropicFiltering { Disable, Enable, ForceEnable };

struct GraphicsSettings {
    ShadowQuality shadows = ShadowQuality::All;
    ShadowResolution shadowResolution = ShadowResolution::Medium;
    float shadowDistance = 50;
    float shadowNearPlaneOffset = 3;
    int shadowCascades = 2;
    // Mip levels skipped on every texture (0: full size).
    int globalTextureMipmapLimit = 0;
    AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
    int antiAliasing = 2;  // samples: 0, 2, 4 or 8
    int vSyncCount = 1;    // 0: frames are not held for the display

    bool operator==(const GraphicsSettings&) const = default;

    // The settings of that engine, made on first use.
    static GraphicsSettings& Of(Engine& engine);
};

}  // namespace engine
