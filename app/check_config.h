#pragma once
#include <string>

// `ironvale check-config FILE`: prints how the layer reads an ads configuration text. 0 when the text
// reads cleanly; 1 when it does not (the layer's message on stderr); 2 when the file cannot be opened.
int RunCheckConfig(const std::string& path);
