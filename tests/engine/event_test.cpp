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
