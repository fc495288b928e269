#include "engine/core/Callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using engine::Callback;

// Plain captures are copied as bytes; captures that own something are copied, moved and
// destroyed through their own operations, exactly once each.
TEST(CallbackTest, CopiesMovesAndEmplacesKeepWhatTheCapturesHold) {
    int hits = 0;
    const int step = 3;
    Callback plain = [&hits, step] { hits += step; };
    Callback copy = plain;
    Callback moved = std::move(plain);
    EXPECT_FALSE(plain);
    copy();
    moved();
    EXPECT_EQ(hits, 6);

    auto owned = std::make_shared<std::string>("note");
    {
        Callback holder = [owned, &hits] { hits += static_cast<int>(owned->size()); };
        EXPECT_EQ(owned.use_count(), 2);
        Callback second = holder;
        EXPECT_EQ(owned.use_count(), 3);
        Callback third = std::move(second);
        EXPECT_EQ(owned.use_count(), 3);
        third();
        EXPECT_EQ(hits, 10);

        // Built in place over what was there: the old capture is destroyed.
        holder.emplace([&hits] { hits = -1; });
        EXPECT_EQ(owned.use_count(), 2);
        holder();
        EXPECT_EQ(hits, -1);
        third.emplace(holder);
        EXPECT_EQ(owned.use_count(), 1);
        third();
        third.emplace(nullptr);
        EXPECT_FALSE(third);
    }
    EXPECT_EQ(owned.use_count(), 1);
}
