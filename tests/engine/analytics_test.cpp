/*
 * Tests the path of an analytics event from the disk queue through the HTTP sender to the services
 * the game calls. The queue tests close and reopen queues on the same directory to stand for
 * restarts. The sender tests run against a small server on the loopback address, or against a port
 * where nothing listens, and poll for the outcome because sending happens in the background. The
 * last tests cover address checks and the player's sharing switch.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Options.h"
#include "engine/platform/AnalyticsQueue.h"
#include "engine/platform/AnalyticsSender.h"
#include "engine/platform/Services.h"
#include "engine/platform/Storage.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own directory, named after the process and the test, so parallel test
// processes do not share a queue.
struct AnalyticsQueueTest : ::testing::Test {
    fs::path root;
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() / ("stackrun_analytics_" + std::to_string(::getpid())) /
               info->name();
        fs::remove_all(root);
    }
    // Removes the whole process directory, one level above root; this suits tests that run one
    // after another within a process.
    void TearDown() override { fs::remove_all(root.parent_path()); }
    std::string dir() const { return (root / "queue").string(); }
};

// Needs each line, the last one included, to end in a newline, because the next search starts just
// past it. A line that is not JSON throws and so fails the test.
std::vector<nlohmann::json> linesOf(const std::string& body) {
    std::vector<nlohmann::json> out;
    std::size_t at = 0;
    while (at < body.size()) {
        const auto end = body.find('\n', at);
        out.push_back(nlohmann::json::parse(body.substr(at, end - at)));
        at = end + 1;
    }
    return out;
}

// Everything the queue would send, confirming as it goes.
std::vector<nlohmann::json> drain(AnalyticsQueue& q) {
    std::vector<nlohmann::json> all;
    // The bound turns a confirm that fails to advance the queue into a failed check and not an
    // endless loop.
    for (int i = 0; i < 1000; ++i) {
        auto b = q.peek();
        if (!b) break;
        for (auto& j : linesOf(b->body)) all.push_back(std::move(j));
        q.confirm(*b);
    }
    return all;
}

TEST_F(AnalyticsQueueTest, LinesGetTheInstallAndANumberThatSurvivesAKill) {
    std::string install;
    {
        AnalyticsQueue q;
        ASSERT_TRUE(q.open(dir()));
        install = q.install();
        EXPECT_EQ(install.size(), 32u);
        EXPECT_TRUE(q.push(R"({"event":"level_start","params":{"level_number":1}})"));
        EXPECT_TRUE(q.push("{}"));
        // A refused line uses up no number: the next accepted push, after the reopening below,
        // gets 3.
        EXPECT_FALSE(q.push("not an object"));
        auto b = q.peek();
        ASSERT_TRUE(b);
        // The install and number are appended inside the object. The empty object shows that no
        // stray comma is put in front of them.
        EXPECT_EQ(b->body, R"({"event":"level_start","params":{"level_number":1},"install":")" +
                               install + R"(","seq":1})" + "\n" + R"({"install":")" + install +
                               R"(","seq":2})" + "\n");
        // Never confirmed: the queue goes as a killed game's would.
    }
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    EXPECT_EQ(q.install(), install);
    EXPECT_EQ(q.waiting(), 2u);
    ASSERT_TRUE(q.push(R"({"event":"x","params":{}})"));
    const auto all = drain(q);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["seq"], 1);
    EXPECT_EQ(all[2]["seq"], 3);
    EXPECT_EQ(q.waiting(), 0u);

    // Everything confirmed, the segments gone: the numbers still go on, and nothing is resent.
    AnalyticsQueue again;
    ASSERT_TRUE(again.open(dir()));
    EXPECT_FALSE(again.peek());
    // Three lines were numbered 1 to 3, so the count has to be stored apart from the lines that
    // were confirmed.
    EXPECT_EQ(again.nextSeq(), 4u);
    // Another install (another data directory) gets another id.
    AnalyticsQueue other;
    ASSERT_TRUE(other.open((root / "other").string()));
    EXPECT_NE(other.install(), install);
}

TEST_F(AnalyticsQueueTest, ConfirmedSegmentsGoAndASecondConfirmIsIgnored) {
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    const std::string big = R"({"event":"e","pad":")" + std::string(1000, 'x') + "\"}";
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(q.push(big));  // some 200 KB: several segments
    auto first = q.peek();
    ASSERT_TRUE(first);
    EXPECT_LE(first->body.size(), AnalyticsQueue::kSegmentBytes);
    // Confirming twice must take away one batch only. If the second call also removed the next
    // batch, the sum of 200 below would come up short.
    q.confirm(*first);
    q.confirm(*first);  // a late answer to a batch sent twice
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir())) files += e.path().extension() == ".jsonl";
    const auto rest = drain(q);
    EXPECT_EQ(rest.size() + first->lines, 200u);
    // Numbers start at 1, so if the first batch held 60 lines, the rest must begin at 61.
    EXPECT_EQ(rest.front()["seq"].get<std::uint64_t>(), first->lines + 1);
    std::size_t left = 0;
    for (const auto& e : fs::directory_iterator(dir())) left += e.path().extension() == ".jsonl";
    EXPECT_GE(files, 3u);
    EXPECT_EQ(left, 1u);  // the one still appended to
}

TEST_F(AnalyticsQueueTest, AFullQueueDropsTheOldestAndCountsThem) {
    AnalyticsQueue q;
    // The last argument limits the queue to three segments, the figure the size check further down
    // uses.
    ASSERT_TRUE(q.open(dir(), nullptr, 3));
    auto stale = q.peek();
    const std::string line = R"({"event":"e","pad":")" + std::string(1000, 'x') + "\"}";
    for (int i = 0; i < 400; ++i) ASSERT_TRUE(q.push(line));
    ASSERT_GT(q.dropped(), 0u);
    const auto all = drain(q);
    std::uint64_t counted = 0, events = 0;
    // Collects the numbers to show that no line, drop notices included, shares one with another.
    std::set<std::uint64_t> seqs;
    for (const auto& j : all) {
        seqs.insert(j["seq"].get<std::uint64_t>());
        // A drop notice travels as a line of its own whose count says how many events it stands
        // for, so it is not counted as an event.
        if (j["event"] == AnalyticsQueue::kDroppedEvent)
            counted += j["params"]["count"].get<std::uint64_t>();
        else
            ++events;
    }
    EXPECT_EQ(counted, q.dropped());
    // If 150 events arrived, for example, the notices would have to add up to 250.
    EXPECT_EQ(events + counted, 400u);  // what went and what is said to be gone
    EXPECT_EQ(seqs.size(), all.size());
    // The estimate uses the line as pushed, before the install and number are added. Three lines
    // of slack leave room at the segment edges.
    EXPECT_LE(all.size() * line.size(), 3 * AnalyticsQueue::kSegmentBytes + 3 * line.size());
    // The newest events are the ones kept.
    EXPECT_EQ(all.back()["seq"].get<std::uint64_t>(), q.nextSeq() - 1);
}

TEST_F(AnalyticsQueueTest, ATornLastLineIsCutOff) {
    {
        AnalyticsQueue q;
        ASSERT_TRUE(q.open(dir()));
        ASSERT_TRUE(q.push(R"({"event":"a","params":{}})"));
    }
    // A power cut in the middle of a line.
    for (const auto& e : fs::directory_iterator(dir()))
        if (e.path().extension() == ".jsonl") std::ofstream(e.path(), std::ios::app) << R"({"eve)";
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    EXPECT_EQ(q.waiting(), 1u);
    ASSERT_TRUE(q.push(R"({"event":"b","params":{}})"));
    const auto all = drain(q);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]["event"], "b");
    // The fragment took no number, so the new event follows straight on from the first.
    EXPECT_EQ(all[1]["seq"], 2);
}

// A loopback server that answers every request with the next status of its list (the last one
// repeats) and keeps the bodies it got.
struct TinyServer {
    int fd = -1;
    int port = 0;
    // Must not be empty, since the last entry is what repeats.
    std::vector<int> statuses;
    // Written by the server thread and read by the test while it polls, hence atomic like stop
    // below.
    std::atomic<int> requests{0};
    std::atomic<bool> stop{false};
    std::thread thread;

    // The address is left with port 0, so the system picks a free one and getsockname reads it
    // back.
    explicit TinyServer(std::vector<int> s) : statuses(std::move(s)) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ::listen(fd, 8);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Makes accept give up after 100 ms, so the loop in run gets to look at stop even when no
        // client connects.
        timeval tv{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        // Started last, once the socket and the statuses it uses are ready.
        thread = std::thread([this] { run(); });
    }
    ~TinyServer() {
        stop = true;
        // The join comes before the close, so the thread never calls accept on a descriptor that
        // is already closed.
        thread.join();
        ::close(fd);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/events"; }
    void run() {
        while (!stop) {
            const int c = ::accept(fd, nullptr, nullptr);
            if (c < 0) continue;
            // A client that stalls holds the server for at most two seconds per read.
            timeval tv{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            std::string req;
            char buf[4096];
            // Headers, then as many body bytes as Content-Length says.
            for (int i = 0; i < 1000; ++i) {
                const auto head = req.find("\r\n\r\n");
                if (head != std::string::npos) {
                    const auto cl = req.find("Content-Length: ");
                    // The 16 skips the header name, its colon and the space. The match is
                    // case-sensitive, and without the header the body counts as empty.
                    const std::size_t want =
                        cl == std::string::npos ? 0 : std::stoul(req.substr(cl + 16));
                    // The 4 is the blank line's length: with the marker at 120 and a body of 50,
                    // reading stops at 174 bytes.
                    if (req.size() >= head + 4 + want) break;
                }
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                req.append(buf, static_cast<std::size_t>(n));
            }
            // Counted before the answer goes out, so a test that sees the count must also wait for
            // the queue to react. With {503, 200}, request 0 gets 503 and later ones get 200.
            const int i = requests++;
            const int status = statuses[std::min<std::size_t>(i, statuses.size() - 1)];
            const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                                       " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            // MSG_NOSIGNAL keeps a client that has already hung up from ending the test process
            // with SIGPIPE.
            static_cast<void>(::send(c, answer.data(), answer.size(), MSG_NOSIGNAL));
            ::close(c);
        }
    }
};

// Polls every 10 ms and returns as soon as the condition holds, so a long limit costs time only on
// failure. One last check after the deadline covers a change during the final sleep.
template <class F>
bool within(double seconds, F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST_F(AnalyticsQueueTest, TheSenderRetriesUntilTheReceiverTakesTheBatch) {
    TinyServer server({503, 200});
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    ASSERT_TRUE(q.push(R"({"event":"a","params":{}})"));
    // Declared after the queue and the server, so it is destroyed first, while both still exist.
    AnalyticsSender sender(q, server.url());
    // The first answer is a 503: the batch stays, and goes again after a second's wait.
    EXPECT_TRUE(within(5, [&] { return server.requests >= 2 && q.waiting() == 0; }));
    EXPECT_EQ(sender.batchesSent(), 1u);
    // The 503 counts neither as a sent batch nor as a refusal.
    EXPECT_EQ(sender.linesRefused(), 0u);
}

TEST_F(AnalyticsQueueTest, ABatchRefusedForItselfIsGivenUpAndTheRestGoes) {
    TinyServer server({400, 200});
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    ASSERT_TRUE(q.push(R"({"event":"a","params":{}})"));
    AnalyticsSender sender(q, server.url());
    // A 400 empties the queue as well, but the line is counted as refused and not as sent.
    EXPECT_TRUE(within(5, [&] { return server.requests >= 1 && q.waiting() == 0; }));
    EXPECT_EQ(sender.linesRefused(), 1u);
    ASSERT_TRUE(q.push(R"({"event":"b","params":{}})"));
    sender.flush();
    EXPECT_TRUE(within(5, [&] { return sender.batchesSent() == 1 && q.waiting() == 0; }));
}

TEST_F(AnalyticsQueueTest, ADeadEndpointKeepsEverythingAndExitDoesNotHang) {
    int port = 0;
    {
        // Started only to learn a free port number, which its destructor then releases.
        TinyServer gone({200});
        port = gone.port;
    }  // nothing listens there now
    AnalyticsQueue q;
    ASSERT_TRUE(q.open(dir()));
    const auto start = std::chrono::steady_clock::now();
    {
        // The inner block puts the sender's destructor inside the measured time, which is where an
        // exit could hang.
        AnalyticsSender sender(q, "http://127.0.0.1:" + std::to_string(port) + "/events");
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(q.push(R"({"event":"a","params":{}})"));
        sender.flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::duration<double>(AnalyticsSender::kExitWait + 1.0));
    // Failed attempts must leave all five lines in the queue for a later start.
    EXPECT_EQ(q.waiting(), 5u);
}

TEST(AnalyticsAddress, OnlyWebAddressesAreTaken) {
    for (const char* good : {"http://127.0.0.1:8090/events", "https://collect.example.com/e"})
        EXPECT_TRUE(AnalyticsSender::validUrl(good)) << good;
    // Besides wrong schemes, the list covers a missing scheme, an empty host with and without a
    // path, and a space in the path.
    for (const char* bad : {"", "127.0.0.1:8090", "file:///etc/passwd", "ftp://host/x", "http://",
                            "http:///path", "http://host/a b", "gopher://h"})
        EXPECT_FALSE(AnalyticsSender::validUrl(bad)) << bad;
    EXPECT_TRUE(parseOptions({"--analytics-url", "http://h/e"}).ok());
    // The option is accepted both as two arguments and joined with an equals sign.
    EXPECT_EQ(parseOptions({"--analytics-url=http://h/e"}).options.analyticsUrl, "http://h/e");
    EXPECT_FALSE(parseOptions({"--analytics-url", "file:///x"}).ok());
}

// The player's switch, and a game with no address, through the services the game calls.
TEST_F(AnalyticsQueueTest, WithoutAnAddressOrWithSendingOffNothingIsQueued) {
    Storage storage;
    storage.setDirectory((root / "data").string());
    {
        Services services(storage);
        // An empty address counts as success, not as an error: no queue is made, and the event
        // goes to the local file without an install or number.
        ASSERT_TRUE(services.configureDelivery(""));
        services.analytics().report("level_start", {{"level_number", 1}});
        EXPECT_EQ(services.analyticsQueue(), nullptr);
        EXPECT_EQ(storage.read(services.localAnalytics().path()),
                  R"({"event":"level_start","params":{"level_number":1}})"
                  "\n");
        std::string error;
        EXPECT_FALSE(services.configureDelivery("file:///x", &error));
        EXPECT_NE(error.find("file:///x"), std::string::npos);
    }
    // Neither the empty nor the rejected address may leave a queue directory behind.
    EXPECT_FALSE(fs::exists(root / "data" / Services::kQueueDir));

    const std::string url = "http://127.0.0.1:1/events";  // nothing answers on port 1
    std::string firstId;
    {
        Services services(storage);
        ASSERT_TRUE(services.configureDelivery(url));
        ASSERT_NE(services.analyticsQueue(), nullptr);
        services.analytics().report("a", {});
        // The event stays waiting because the address cannot take it, which gives the switch below
        // something to drop.
        EXPECT_EQ(services.analyticsQueue()->waiting(), 1u);
        firstId = services.analyticsQueue()->install();
        services.setSharing(false);  // what waited is dropped, nothing more goes in
        EXPECT_EQ(services.analyticsQueue(), nullptr);
        services.analytics().report("b", {});
        EXPECT_FALSE(fs::exists(root / "data" / Services::kQueueDir));
    }
    {
        Services services(storage);  // the next start remembers the choice
        ASSERT_TRUE(services.configureDelivery(url));
        EXPECT_FALSE(services.sharing());
        // Configuring an address does not override the stored choice; the queue appears only once
        // sharing is turned on.
        EXPECT_EQ(services.analyticsQueue(), nullptr);
        services.setSharing(true);
        ASSERT_NE(services.analyticsQueue(), nullptr);
        EXPECT_EQ(services.analyticsQueue()->waiting(), 0u);
        EXPECT_NE(services.analyticsQueue()->install(), firstId);  // a new install from here
    }
    // The choice has a file of its own, which holds the last value set.
    EXPECT_EQ(storage.read(Storage::join(storage.directory(), Services::kSharingFile)),
              R"({"send":true})");
    EXPECT_FALSE(fs::exists(root / "data" / "myData.json"));  // the save file is not touched
}

}  // namespace
