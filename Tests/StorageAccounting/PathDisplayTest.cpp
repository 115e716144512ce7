/*
 * Checks how abbreviatingHome shortens the home folder at the front of a text to ~, and that the
 * home may change while another thread reads it. The home is shared by the whole process, so the
 * fixture saves it before each test and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "StorageAccounting/PathDisplay.h"

namespace pelx {
namespace {

class PathDisplayTest : public ::testing::Test {
protected:
    void TearDown() override { PathDisplay::setHome(savedHome_); }

private:
    // Initialised with the fixture object, which googletest builds anew for each test, so it holds
    // the home from before the test body.
    std::string savedHome_ = PathDisplay::home();
};

TEST_F(PathDisplayTest, StartsFromTheProcessHome) { EXPECT_EQ(PathDisplay::home(), std::getenv("HOME")); }

TEST_F(PathDisplayTest, AbbreviatesOnlyTheHomeFolderAndWhatLiesInsideIt) {
    const struct {
        const char* home;
        const char* text;
        const char* expected;
    } cases[] = {
        {"/Users/ann", "/Users/ann", "~"},
        {"/Users/ann", "/Users/ann/Documents", "~/Documents"},
        {"/Users/ann", "/Users/ann/", "~/"},
        {"/Users/ann", "/Users/anna", "/Users/anna"},
        {"/Users/ann", "/users/ann/x", "/users/ann/x"},
        {"/Users/ann", "/", "/"},
        {"/Users/ann", "", ""},
        {"/Users/ann", "x/Users/ann", "x/Users/ann"},
        {"/", "/", "~"},
        {"/", "/Users", "/Users"},
        {"", "/Users/ann", "/Users/ann"},
        {"", "", ""},
    };
    // The home must match whole: /Users/anna stays as it is. A home of / shortens only itself, and
    // an empty home shortens nothing.
    for (const auto& c : cases) {
        PathDisplay::setHome(c.home);
        EXPECT_EQ(abbreviatingHome(c.text), c.expected) << "home '" << c.home << "' text '" << c.text << "'";
    }
}

TEST_F(PathDisplayTest, WorkersReadWhileTheHomeIsSet) {
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::thread reader([&] {
        while (!stop) {
            // /home/a gives ~/x and /home/b leaves the text whole; another result would point to a
            // half-written home.
            const std::string shown = abbreviatingHome("/home/a/x");
            if (shown != "~/x" && shown != "/home/a/x") ++unexpected;
        }
    });
    for (int i = 0; i < 500; ++i) PathDisplay::setHome(i % 2 ? "/home/a" : "/home/b");
    stop = true;
    // Joining first makes the count final before it is checked.
    reader.join();
    EXPECT_EQ(unexpected, 0);
}

} // namespace
} // namespace pelx
