// Model-based test of the sync under a hostile network: devices running the game's own sync
// client and meta store earn, spend, claim looks and points, reload, hide the page and join each
// other's keys, against real game servers on loopback (one on SQLite; two sharing one PostgreSQL
// when ZL_TEST_DB names one) that restart now and then. A seeded schedule drops requests and
// answers, delivers attempts late, twice (on both servers at once) and out of order. Beside them a
// client of the older request shape syncs accounts of its own. At the end, with the network
// healed, every account holds what its players earned and spent, counted once.
//
// ZL_CHAOS_SEEDS sets how many schedules run (a few by default; `make chaos` runs thousands).
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "game/looks.h"
#include "meta/sync.h"
#include "tests/online/loopback_http.h"
#include "tests/support/counting_random.h"
#include "tests/support/fake_clipboard.h"
#include "tests/support/fake_page.h"
#include "tests/support/memory_store.h"
#include "tests/unit/server/live_server.h"

namespace zl {
// Named: the online test files compile together in one batch, and each has its own Device.
namespace chaos {

using json = nlohmann::ordered_json;
const char* const season = "winter-2026";

// One or two servers on one database; a request goes to either.
struct Cluster {
    std::deque<test::LiveServer> servers;
    std::vector<int> ports;

    explicit Cluster(int count) {
        servers.emplace_back();
        ports.push_back(servers[0].start());
        for (int i = 1; i < count; ++i) {
            servers.emplace_back();
            ports.push_back(servers[i].start({}, test::LiveServer::testLimits(), servers[0].database()));
        }
    }
    void restart(std::size_t i) { ports[i] = servers[i].restart(); }
};

// Requests of every device wait here until the schedule decides their fate.
struct Flight {
    HttpRequest request;
    Http::Done done;  // empty once nobody waits for the answer (late copies, a reloaded page)
    int device;
    int generation;
};

struct Net {
    std::deque<Flight> flights;  // sent, not yet decided
    std::deque<std::pair<int, HttpRequest>> late;  // attempts still travelling after their sender gave up, and when they arrive
};

class DeviceHttp : public Http {
public:
    DeviceHttp(Net& net, int device, const int& generation) : net_(net), device_(device), generation_(generation) {}
    void send(const HttpRequest& request, Done done) override {
        net_.flights.push_back({request, std::move(done), device_, generation_});
    }

private:
    Net& net_;
    int device_;
    const int& generation_;
};

struct Device {
    test::MemoryStore store;
    test::CountingRandom random;
    test::FakePage page;
    test::FakeClipboard clipboard;
    const CatalogueLookup& lookup;
    int generation = 0;
    DeviceHttp http;
    std::unique_ptr<MetaStore> meta;
    std::unique_ptr<SyncClient> client;
    // The model: what this device's player earned less spent, and the looks they got.
    long long own = 0;
    std::set<std::string> looks;
    bool joined = false, joinedBy = false;  // initiated a join; another device joined its key
    std::string original;                   // the key it made

    Device(Net& net, int index, const CatalogueLookup& lookup) : lookup(lookup), http(net, index, generation) {
        random.next = static_cast<std::uint8_t>(index * 37 + 1);
        boot();
    }
    void boot() {
        meta = std::make_unique<MetaStore>(store, "zephlark", MetaStore::CoinHandler{}, lookup);
        client = std::make_unique<SyncClient>(SyncPorts{store, random, http, page}, "zephlark", lookup, [] {});
        client->attach(*meta);
    }
    // The page goes away with whatever it had in flight, and comes back from its storage.
    void reload() {
        ++generation;
        client.reset();
        meta.reset();
        boot();
    }
    std::string key() { return playerKey(store, random); }
    KeyActions actions() {
        return KeyActions{*client, clipboard, [](std::string_view) {}, [] {}, [] {}};
    }
};

// What the accounts hold, read by a sync that changes nothing, from a device of its own.
struct Held {
    long long gems = -1;
    std::set<std::string> inv;
    protocol::SeasonProgress season;
};
Held held(int port, const std::string& key) {
    static int checks = 0;
    char device[16];
    std::snprintf(device, sizeof device, "zz%010d", ++checks);
    json body = {{"game", "zephlark"}, {"player", key}, {"device", device}, {"delta", 0}, {"seq", 1}};
    HttpResponse answer = test::exchange(port, {.method = "POST", .url = "/api/sync", .body = body.dump()});
    auto read = protocol::decodeAnswer(answer.body);
    if (answer.status != 200 || !read) return {};
    Held out{read->gems, {read->inv.begin(), read->inv.end()}, {}};
    if (auto it = read->seasons.find(season); it != read->seasons.end()) out.season = it->second;
    return out;
}

// What the schedules did, summed: that they really lost, repeated and joined.
struct Tally {
    int answered = 0, lostAnswers = 0, lostRequests = 0, late = 0, twice = 0, reloads = 0, restarts = 0, joins = 0;
};

class Schedule {
public:
    Schedule(unsigned seed, int servers, Tally& tally) : rng_(seed), tally_(tally), cluster_(servers) {
        for (int i = 0; i < 4; ++i) devices_.push_back(std::make_unique<Device>(net_, i, lookup_));
        for (const CatalogueItem& item : catalogue_)
            if (item.gems) looks_.push_back(item.id);
    }

    // Runs the schedule, heals the network, and gives every difference from the ledger.
    std::vector<std::string> run(int steps) {
        for (auto& d : devices_) {
            makeKey(d->actions());
            d->original = d->key();
        }
        for (step_ = 0; step_ < steps; ++step_) act();
        heal();
        return check();
    }

private:
    int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Device& anyDevice() { return *devices_[std::size_t(roll(int(devices_.size())))]; }
    int anyPort() { return cluster_.ports[std::size_t(roll(int(cluster_.ports.size())))]; }

    void act() {
        Device& d = anyDevice();
        const int dice = roll(100);
        if (dice < 30) {
            const int gems = 1 + roll(20);
            d.meta->give(Reward::ofGems(gems));
            d.own += gems;
        } else if (dice < 38) {
            const int gems = 1 + roll(15);
            if (gems <= d.own && d.meta->spend(gems)) d.own -= gems;
        } else if (dice < 42) {
            const std::string& look = looks_[std::size_t(roll(int(looks_.size())))];
            d.meta->give(Reward::ofItem(look));
            d.looks.insert(look);
        } else if (dice < 46) {
            d.meta->addPoints(season, 1 + roll(30));
        } else if (dice < 58) {
            d.client->sync({});
        } else if (dice < 61) {
            d.client->pageHidden();
            if (roll(2)) d.reload(), ++tally_.reloads;  // the keepalive's answer is never read
        } else if (dice < 64) {
            d.reload();
            ++tally_.reloads;
        } else if (dice < 66) {
            join(d);
        } else if (dice < 67) {
            cluster_.restart(std::size_t(roll(int(cluster_.ports.size()))));
            ++tally_.restarts;
        } else if (dice < 72) {
            olderShape();
        } else {
            deliver();
        }
    }

    // A device alone on its key joins another that stays where it is, so the ledger of every key
    // is the sum of the devices that end on it.
    void join(Device& d) {
        Device& to = anyDevice();
        if (&to == &d || d.joined || d.joinedBy || to.joined) return;
        d.joined = to.joinedBy = true;
        useKey(d.actions(), keyDisplay(to.key()));
    }

    // The next request's fate: answered, answer lost, lost on the way, late, or twice at once.
    void deliver() {
        for (std::size_t i = 0; i < net_.late.size(); ++i)
            if (net_.late[i].first <= step_) {
                test::exchange(anyPort(), net_.late[i].second);
                net_.late.erase(net_.late.begin() + long(i));
                break;
            }
        if (net_.flights.empty()) return;
        const std::size_t i = std::size_t(roll(std::min<int>(3, int(net_.flights.size()))));  // a little out of order
        Flight flight = std::move(net_.flights[i]);
        net_.flights.erase(net_.flights.begin() + long(i));
        const bool current = flight.generation == devices_[std::size_t(flight.device)]->generation;
        auto answer = [&](const HttpResponse& response) {
            if (current && flight.done) flight.done(response);
        };
        const HttpResponse lost{.failed = true, .error = "lost"};
        const int fate = roll(100);
        if (fate < 50) {
            answer(test::exchange(anyPort(), flight.request));
            ++tally_.answered;
        } else if (fate < 65) {
            test::exchange(anyPort(), flight.request);
            answer(lost);
            ++tally_.lostAnswers;
        } else if (fate < 75) {
            answer(lost);
            ++tally_.lostRequests;
        } else if (fate < 88) {
            net_.late.push_back({step_ + 20 + roll(200), flight.request});
            answer(lost);
            ++tally_.late;
        } else {
            ++tally_.twice;
            HttpResponse first, second;
            std::thread other([&] { first = test::exchange(cluster_.ports.front(), flight.request); });
            second = test::exchange(cluster_.ports.back(), flight.request);
            other.join();
            answer(roll(2) ? first : second);
        }
    }

    // A client of the older shape on accounts of its own, retrying now and then: it still syncs,
    // and disturbs nobody.
    void olderShape() {
        if (roll(4) || older_.empty()) older_.push_back({0, 0});
        auto& [seq, delta] = older_.back();
        if (roll(3)) ++seq, delta = roll(10);  // else the same request again
        json body = {{"game", "zephlark"}, {"player", olderKey(older_.size())}, {"device", "oldclient001"},
                     {"delta", delta}, {"seq", seq}};
        HttpResponse response = test::exchange(anyPort(), {.method = "POST", .url = "/api/sync", .body = body.dump()});
        if (response.status == 200 && olderApplied_[older_.size()] < seq) {
            olderApplied_[older_.size()] = seq;
            olderLedger_[older_.size()] += delta;
        }
    }
    static std::string olderKey(std::size_t n) {
        char key[32];
        std::snprintf(key, sizeof key, "qk_yyyyyyyyyyyyyyyy%04zu", n);
        return key;
    }

    // Every request is answered from now on, and the attempts still travelling arrive: each device
    // settles what it has, then syncs once more so that it sees what the others brought.
    void heal() {
        settle();
        for (const auto& [due, request] : net_.late) test::exchange(anyPort(), request);  // the last stragglers
        net_.late.clear();
        settle();
    }

    void settle() {
        for (int round = 0; round < 3; ++round)
            for (auto& d : devices_)
                for (int i = 0; i < 3; ++i) {
                    d->client->sync({});
                    while (!net_.flights.empty()) {
                        Flight flight = std::move(net_.flights.front());
                        net_.flights.pop_front();
                        HttpResponse response = test::exchange(cluster_.ports.front(), flight.request);
                        if (flight.generation == devices_[std::size_t(flight.device)]->generation && flight.done)
                            flight.done(response);
                    }
                }
    }

    std::vector<std::string> check() {
        std::vector<std::string> problems;
        auto expect = [&](bool ok, const std::string& what) {
            if (!ok) problems.push_back(what);
        };
        std::map<std::string, long long> ledger;
        std::map<std::string, std::set<std::string>> looks;
        std::set<std::string> keys;  // where the devices are now
        for (auto& d : devices_) keys.insert(d->key());
        for (std::size_t i = 0; i < devices_.size(); ++i) {
            Device& d = *devices_[i];
            ledger[d.key()] += d.own;
            looks[d.key()].insert(d.looks.begin(), d.looks.end());
        }
        for (std::size_t i = 0; i < devices_.size(); ++i) {
            Device& d = *devices_[i];
            const MetaRecord& r = d.meta->record();
            const Held account = held(cluster_.ports.front(), d.key());
            const std::string who = "device " + std::to_string(i) + ": ";
            expect(account.gems == ledger[d.key()],
                   who + "account holds " + std::to_string(account.gems) + ", ledger " + std::to_string(ledger[d.key()]));
            expect(r.gems == account.gems && r.pend == 0 && !r.out, who + "shows " + std::to_string(r.gems));
            expect(account.inv == looks[d.key()], who + "account looks differ from those earned");
            expect(std::set<std::string>(r.inv.begin(), r.inv.end()) == looks[d.key()], who + "looks differ");
            const SeasonRecord& s = d.meta->record().seasons.count(season) ? d.meta->record().seasons.at(season)
                                                                         : SeasonRecord{};
            expect(static_cast<const protocol::SeasonProgress&>(s) == account.season, who + "season progress differs");
        }
        // A key its device left keeps nothing: its gems moved with the device.
        for (auto& d : devices_)
            if (d->key() != d->original) ++tally_.joins;
        for (auto& d : devices_)
            if (!keys.count(d->original))
                expect(held(cluster_.ports.front(), d->original).gems == 0, "a left key still holds gems");
        for (const auto& [n, expected] : olderLedger_)
            expect(held(cluster_.ports.front(), olderKey(n)).gems == expected, "older-shape account " + std::to_string(n));
        return problems;
    }

    std::mt19937 rng_;
    Tally& tally_;
    int step_ = 0;
    Catalogue catalogue_ = buildCatalogue(gameLookSlots, builtInSeasons().seasons);
    CatalogueLookup lookup_ = [this](std::string_view id) { return findItem(catalogue_, id); };
    std::vector<std::string> looks_;
    Cluster cluster_;
    Net net_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::vector<std::pair<int, int>> older_;  // per older-shape account: its last seq and delta
    std::map<std::size_t, int> olderApplied_;
    std::map<std::size_t, long long> olderLedger_;
};

TEST(Chaos, EveryAccountHoldsWhatItsPlayersEarnedAndSpentWhateverTheNetworkDoes) {
    const char* seeds = std::getenv("ZL_CHAOS_SEEDS");
    const int count = seeds ? std::atoi(seeds) : 3;
    const char* db = std::getenv("ZL_TEST_DB");
    const int servers = db && *db ? 2 : 1;
    int violations = 0;
    Tally tally;
    for (int seed = 1; seed <= count; ++seed) {
        auto problems = Schedule(unsigned(seed), servers, tally).run(400);
        if (!problems.empty()) ++violations;
        for (const std::string& problem : problems) ADD_FAILURE() << "seed " << seed << ": " << problem;
    }
    std::printf("chaos: %d schedules on %s, %d with violations; requests answered %d, answers lost %d, requests "
                "lost %d, late %d, twice at once %d; reloads %d, restarts %d, joins %d\n",
                count, servers == 2 ? "two servers sharing PostgreSQL" : "SQLite", violations, tally.answered,
                tally.lostAnswers, tally.lostRequests, tally.late, tally.twice, tally.reloads, tally.restarts,
                tally.joins);
}

}  // namespace chaos
}  // namespace zl
