// The cache of account parts never gives parts the stored text does not hold: a text written by
// another server, or left by a transaction that was undone, is read anew.
#include <gtest/gtest.h>

#include "server/account_cache.h"

using namespace zl::server;

namespace {

std::shared_ptr<const AccountParts> partsWith(std::vector<std::string> inv) {
    auto parts = std::make_shared<AccountParts>();
    parts->account.inv = std::move(inv);
    parts->document = accountDocument(parts->account);
    return parts;
}

TEST(AccountCache, GivesOnlyWhatTheStoredTextHolds) {
    AccountCache cache(2);
    const auto held = partsWith({"aurora-ship"});
    const auto first = cache.read("qk_a", held->document);
    EXPECT_EQ(first->account.inv, held->account.inv);
    EXPECT_EQ(cache.read("qk_a", held->document), first) << "the same text is not read again";

    cache.wrote("qk_a", partsWith({"aurora-ship", "comet-sky"}));
    EXPECT_EQ(cache.read("qk_a", held->document)->account.inv, held->account.inv) << "the write was undone";

    const auto elsewhere = partsWith({"ember-ship"});  // another server wrote the row
    EXPECT_EQ(cache.read("qk_a", elsewhere->document)->account.inv, elsewhere->account.inv);

    // A text in another form is read, and its parts carry the text this server writes.
    const auto odd = cache.read("qk_b", R"({"daily":{"last":"","step":0,"total":0},"inv":["aurora-ship","aurora-ship"]})");
    EXPECT_EQ(odd->account.inv, std::vector<std::string>{"aurora-ship"});
    EXPECT_EQ(odd->document, held->document);

    cache.read("qk_c", "garbage");  // past its capacity an entry goes, and is read again when asked
    EXPECT_EQ(cache.read("qk_a", elsewhere->document)->account.inv, elsewhere->account.inv);
}

}  // namespace
