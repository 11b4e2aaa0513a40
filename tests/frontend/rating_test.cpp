// The game's own rating dialog of the shipped main menu: the scene-start count, the three answers, the
// stars and the support mail, through the dialog's buttons.
#include <gtest/gtest.h>

#include <string>

#include "core/GameManager.h"
#include "engine/store.h"
#include "engine/ui.h"
#include "frontend/rating/RateSystem.h"
#include "frontend/rating/RatingDialog.h"
#include "tests/frontend/shipped_game.h"

namespace {

using frontend_test::ShippedGame;

constexpr const char* kStorePage = "https://play.google.com/store/apps/details?id=com.ironvale.game";

// Drives the dialog in the shipped menu and reads results from three places: which objects are
// shown, the stored preferences, and the platform's log lines for opened pages.
class RatingTest : public ShippedGame {
  protected:
    bool Shows(const char* object) { return Find(object) != nullptr; }
    // The default of -1 keeps a missing key apart from a count that was reset to 0.
    int Stored(const char* key) { return E().store().GetInt(key, -1); }
    bool Opened(const std::string& url) { return log->Contains("Platform: opened URL " + url); }
    size_t OpenedCount() {
        size_t n = 0;
        for (const std::string& t : log->Texts(engine::LogLevel::Debug))
            n += t.rfind("Platform: opened URL ", 0) == 0;
        return n;
    }
    // A failed ASSERT leaves this helper but not the calling test, which then goes on without the
    // dialog.
    void OpenTheDialog() {
        BootToMenuInView();
        ASSERT_TRUE(Click("RateUsBtn"));
        ASSERT_TRUE(Shows("RateUs"));
    }
    RateSystem* Stars() { return E().FindObjectOfType<RateSystem>(true); }
    std::string StarSprite(int i) {
        return Find("Star" + std::to_string(i))->GetComponent<engine::Image>()->spriteName();
    }
};

struct CountCase {
    int storedAnswer;  // 0: none stored (treated as later)
    int resetAt;       // the scene start that sets the count back to 0
};

TEST_F(RatingTest, SceneStartsAreCountedPerRunAndResetByTheStoredAnswer) {
    // The answers are the values the buttons store: 1 for yes, 2 for later, 3 for no. No stored
    // answer behaves like 2.
    for (const CountCase c : {CountCase{0, 3}, CountCase{2, 3}, CountCase{3, 6}, CountCase{1, 10}}) {
        SCOPED_TRACE("answer " + std::to_string(c.storedAnswer));
        NewProcess();
        // Carrying on from this value would give 8 after the boot instead of 1.
        E().store().SetInt(RatingDialog::PREF_NO_OF_TIMES_PLAYED, 7);  // left by an earlier run
        if (c.storedAnswer)
            E().store().SetInt(RatingDialog::PREF_RATING_RESPONSE, c.storedAnswer);
        else
            E().store().DeleteKey(RatingDialog::PREF_RATING_RESPONSE);
        BootToMenu();
        EXPECT_EQ(Stored(RatingDialog::PREF_NO_OF_TIMES_PLAYED), 1) << "the count restarts with every run";
        EXPECT_FALSE(Shows("RateUs")) << "the count never opens the dialog";
        // The boot was start 1, and going to level select and back adds one per pass. With a reset
        // at 3 the stored counts run 1, 2, 0.
        for (int start = 2; start <= c.resetAt; ++start) {
            Enter(2);
            Enter(1);
            EXPECT_EQ(Stored(RatingDialog::PREF_NO_OF_TIMES_PLAYED), start == c.resetAt ? 0 : start) << start;
        }
    }
}

struct AnswerCase {
    const char* button;
    int stored;
    bool storePage;
};

TEST_F(RatingTest, EachAnswerIsRememberedAndClosesTheDialog) {
    for (const AnswerCase c : {AnswerCase{"RateNo", 3, false}, AnswerCase{"RateYes", 1, true},
                               AnswerCase{"RateLater", 2, false}}) {
        SCOPED_TRACE(c.button);
        NewProcess();
        // Opened searches the whole log, so the store page of the yes case would otherwise still
        // be found in the later case.
        log->Clear();
        OpenTheDialog();
        ASSERT_TRUE(Click(c.button));
        EXPECT_EQ(Stored(RatingDialog::PREF_RATING_RESPONSE), c.stored);
        EXPECT_FALSE(Shows("RateUs"));
        EXPECT_EQ(Opened(kStorePage), c.storePage);
    }
}

TEST_F(RatingTest, AnUnknownTagChangesNothingAndLeavesTheDialogOpen) {
    OpenTheDialog();
    // A known answer stored beforehand shows that the unknown tag neither overwrites nor deletes
    // it.
    E().store().SetInt(RatingDialog::PREF_RATING_RESPONSE, 3);
    E().FindObjectOfType<RatingDialog>()->eventHandler("maybe");
    EXPECT_EQ(Stored(RatingDialog::PREF_RATING_RESPONSE), 3);
    EXPECT_TRUE(Shows("RateUs"));
}

TEST_F(RatingTest, ThreeStarsCloseTheBoxWithoutTheStorePage) {
    OpenTheDialog();
    EXPECT_FALSE(Shows("SubmitButton")) << "hidden until a star is chosen";
    ASSERT_TRUE(Click("Star3"));
    EXPECT_TRUE(Shows("SubmitButton"));
    EXPECT_EQ(Stars()->starsRated, 3);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(StarSprite(i), i <= 3 ? "star_on" : "star_off") << i;
    // Taken after the star is chosen, so the comparison covers exactly what the submit button
    // does.
    const size_t opened = OpenedCount();
    ASSERT_TRUE(Click("SubmitButton"));
    // The box with the stars closes on its own; the surrounding dialog stays until an answer is
    // given.
    EXPECT_FALSE(Shows("RateUsBox"));
    EXPECT_EQ(OpenedCount(), opened);
    ASSERT_TRUE(Click("RateLater")) << "the dialog can still be closed";
    EXPECT_FALSE(Shows("RateUs"));
}

TEST_F(RatingTest, FourOrFiveStarsLeadToTheStorePage) {
    for (const int stars : {4, 5}) {
        SCOPED_TRACE(stars);
        NewProcess();
        // Without this the page opened for four stars would let the five-star case pass.
        log->Clear();
        OpenTheDialog();
        ASSERT_TRUE(Click("Star" + std::to_string(stars)));
        ASSERT_TRUE(Click("SubmitButton"));
        EXPECT_FALSE(Shows("RateUsBox"));
        EXPECT_TRUE(Opened(kStorePage));
    }
}

TEST_F(RatingTest, NoStarsEmptiesThemAll) {
    OpenTheDialog();
    ASSERT_TRUE(Click("Star5"));
    // Called directly, because the star objects are numbered from 1 and none stands for zero.
    Stars()->starCliked(0);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(StarSprite(i), "star_off") << i;
}

TEST_F(RatingTest, TheSupportMailIsComposedThroughThePlatform) {
    OpenTheDialog();
    ASSERT_TRUE(Click("RateMail"));
    EXPECT_TRUE(Opened("mailto:support@ironvale.example?subject=&body="));
    // In a mail link a bare & would end the field and + may be read as a space, so both are
    // percent-encoded, as is the space itself.
    EXPECT_EQ(RatingDialog::EscapeForMail("a b+c&d"), "a%20b%2Bc%26d");
}

}  // namespace
