// The layer's toasts and notice against a recording page and a manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/messages.h"
#include "tests/support/manual_clock.h"
#include "tests/support/recording_dom.h"

namespace zl {
namespace {

// The toasts start at 0, 300 and 600 ms. The third pushes "one" out before its time is up, and
// each toast's age counts from its own start, not from the last change of the column.
TEST(MetaMessages, AtMostTwoToastsShowAndEachGoesAfterItsTime) {
    test::RecordingDom dom;
    test::ManualClock clock;
    MetaMessages messages(dom, clock);
    auto toasts = [&] {
        std::vector<std::string> out;
        for (auto& id : dom.childIds(toastColumnId)) out.push_back(dom.textOf(id));
        return out;
    };
    messages.toast("one");
    clock.advance(300);
    messages.toast("two");
    clock.advance(300);
    messages.toast("three");
    EXPECT_EQ(toasts(), (std::vector<std::string>{"two", "three"}));
    clock.advance(2600 - 300);  // "two" is 2600 ms old
    EXPECT_TRUE(dom.hasClass(dom.childIds(toastColumnId)[0], "out"));
    clock.advance(500);  // 3100 ms
    // At 3400 ms "two" is 3100 ms old and gone, while "three", shown at 600 ms, is only 2800 ms
    // old. The next 300 ms bring it to 3100 too.
    EXPECT_EQ(toasts(), std::vector<std::string>{"three"});
    clock.advance(300);
    EXPECT_TRUE(toasts().empty());
}

TEST(MetaMessages, TheNoticeShowsOnceUntilCleared) {
    test::RecordingDom dom;
    test::ManualClock clock;
    MetaMessages messages(dom, clock);
    messages.notice("Updating zephlark");
    // The notice already standing wins over a later one, and clearing removes the element instead
    // of hiding it.
    messages.notice("Something else");
    EXPECT_NE(dom.textOf(noticeId).find("Updating zephlark"), std::string::npos);
    EXPECT_EQ(dom.textOf(noticeId).find("Something else"), std::string::npos);
    messages.clearNotice();
    EXPECT_FALSE(dom.exists(noticeId));
}

}  // namespace
}  // namespace zl
