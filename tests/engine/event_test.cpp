#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Listener {
    std::vector<int>* log;
    int id;
    engine::Event<int>* ev = nullptr;
    void on(int v) { log->push_back(id * 100 + v); }
    void onAndLeave(int v) {
        log->push_back(id * 100 + v);
        ev->unsubscribe<Listener, &Listener::onAndLeave>(this);
    }
};

}  // namespace

TEST(Event, FiresInSubscriptionOrderAndUnsubscribesOneEntry) {
    std::vector<int> log;
    engine::Event<int> ev;
    ev.fire(1);  // no subscribers: nothing happens
    Listener a{&log, 1}, b{&log, 2};
    ev.subscribe<Listener, &Listener::on>(&a);
    ev.subscribe<Listener, &Listener::on>(&b);
    ev.subscribe<Listener, &Listener::on>(&a);
    ev.fire(5);
    EXPECT_EQ(log, (std::vector<int>{105, 205, 105}));
    ev.unsubscribe<Listener, &Listener::on>(&a);
    log.clear();
    ev.fire(6);
    EXPECT_EQ(log, (std::vector<int>{206, 106}));
}

TEST(Event, ChangesWhileFiringDoNotDisturbThatFiring) {
    std::vector<int> log;
    engine::Event<int> ev;
    Listener a{&log, 1, &ev}, b{&log, 2, &ev};
    ev.subscribe<Listener, &Listener::onAndLeave>(&a);
    ev.subscribe<Listener, &Listener::on>(&b);
    ev.fire(1);
    ev.fire(2);
    EXPECT_EQ(log, (std::vector<int>{101, 201, 202}));
}

// The first subscribers live in the event itself and the rest move out with them: order,
// unsubscribing and firing are the same on either side of that move, and back after a clear.
TEST(Event, ManySubscribersKeepTheirOrderAcrossTheMoveOut) {
    std::vector<int> log;
    engine::Event<int> ev;
    std::vector<Listener> ls;
    for (int i = 0; i < 12; ++i) ls.push_back({&log, i + 1});
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        ev.clear();
        for (int i = 0; i < n; ++i) ev.subscribe<Listener, &Listener::on>(&ls[i]);
        ev.unsubscribe<Listener, &Listener::on>(&ls[0]);
        EXPECT_FALSE((ev.contains<Listener, &Listener::on>(&ls[0])));
        EXPECT_EQ(ev.size(), static_cast<std::size_t>(n - 1));
        log.clear();
        ev.fire(0);
        std::vector<int> want;
        for (int i = 1; i < n; ++i) want.push_back((i + 1) * 100);
        EXPECT_EQ(log, want);
    }
}
