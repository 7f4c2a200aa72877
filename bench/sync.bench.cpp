// Processor time of one sync's pieces on the server, for the well-used account (300 looks and 20
// seasons, held and sent again): reading the request, reading the stored account, the merge,
// writing the stored account and the answer. The server's rate on one core is bound by their sum.
#include <benchmark/benchmark.h>

#include "bench/well_used_sync.h"
#include "protocol/sync.h"
#include "server/sync.h"

namespace zl::bench {
namespace {

protocol::SyncRequest wellUsedRequest() {
    protocol::SyncRequest r = wellUsedSyncRecord();
    r.player = "qk_0123456789abcdefghjk";
    r.device = "abcdef012345";
    r.id = 42;
    r.delta = 5;
    return r;
}

server::Account wellUsedAccount() {
    auto request = wellUsedRequest();
    server::Account account;
    account.gems = 1000;
    account.inv = request.inv;
    account.seasons = request.seasons;
    account.daily = request.daily;
    return account;
}

void decodeSyncRequest(benchmark::State& state) {
    const std::string body = protocol::encodeRequest(wellUsedRequest());
    for (auto _ : state) benchmark::DoNotOptimize(protocol::decodeRequest(body));
    state.counters["bytes"] = double(body.size());
}
BENCHMARK(decodeSyncRequest)->Unit(benchmark::kMicrosecond);

void requestDigest(benchmark::State& state) {
    const auto request = wellUsedRequest();
    for (auto _ : state) benchmark::DoNotOptimize(server::requestDigest(request));
}
BENCHMARK(requestDigest)->Unit(benchmark::kMicrosecond);

void readStoredAccount(benchmark::State& state) {
    const std::string document = server::accountDocument(wellUsedAccount());
    for (auto _ : state) benchmark::DoNotOptimize(server::readAccountDocument(1000, document));
    state.counters["bytes"] = double(document.size());
}
BENCHMARK(readStoredAccount)->Unit(benchmark::kMicrosecond);

void mergeRequest(benchmark::State& state) {
    const auto account = wellUsedAccount();
    const auto request = wellUsedRequest();
    for (auto _ : state) benchmark::DoNotOptimize(server::mergeInto(account, request, 5));
}
BENCHMARK(mergeRequest)->Unit(benchmark::kMicrosecond);

void writeStoredAccount(benchmark::State& state) {
    const auto account = wellUsedAccount();
    for (auto _ : state) benchmark::DoNotOptimize(server::accountDocument(account));
}
BENCHMARK(writeStoredAccount)->Unit(benchmark::kMicrosecond);

void writeAnswer(benchmark::State& state) {
    const auto account = wellUsedAccount();
    for (auto _ : state) benchmark::DoNotOptimize(protocol::encodeAnswer(account));
}
BENCHMARK(writeAnswer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zl::bench
