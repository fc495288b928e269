// Every "animInt" the game sets on an authored animator selects an authored state: the hero's
// hand, the grabbing hand, the finish gate, the shooting finish's item and figure, the range's
// figure. Values as the game's code sets them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/anim/Animator.h"
#include "support/GameFixture.h"

namespace {

struct AnimatorContentTest : GameFixture {};

engine::Animator* animatorOf(engine::Object& root, const std::string& objectName) {
    std::vector<engine::Animator*> all;
    root.getAllInChildren(all, true);
    for (engine::Animator* a : all)
        if (a->object().name() == objectName) return a;
    return nullptr;
}

}  // namespace

TEST_F(AnimatorContentTest, EveryValueTheGameSetsHasItsState) {
    struct Case {
        const char* tpl;
        const char* object;
        int value;
        const char* state;
    };
    const Case cases[] = {
        {"templates/hero.json", "hand", 0, "open"},  // a big stack, or several
        {"templates/hero.json", "hand", 1, "hold"},  // a small stack; the fly zone's detached hand
        {"templates/hero.json", "hand", 2, "gun"},   // the shooting finishes
        {"templates/track/hand.json", "palm", 1, "grab"},
        {"templates/track/finishGate.json", "doors", 1, "open"},
        // The branch shooting finish's item: the opening poses, the purchases, the complete item.
        {"templates/finish/shooting.json", "house", 0, "part0"},
        {"templates/finish/shooting.json", "house", 1, "buy1"},
        {"templates/finish/shooting.json", "house", 2, "part2"},
        {"templates/finish/shooting.json", "house", 3, "buy3"},
        {"templates/finish/shooting.json", "house", 4, "complete"},
        {"templates/finish/shooting.json", "house", 9, "buy2"},
        // Its figure: the stances with and without the foot, and the walks between them.
        {"templates/finish/shooting.json", "girl", 0, "standLeft"},
        {"templates/finish/shooting.json", "girl", 1, "standRight"},
        {"templates/finish/shooting.json", "girl", 2, "footLeft"},
        {"templates/finish/shooting.json", "girl", 3, "footRight"},
        {"templates/finish/shooting.json", "girl", 4, "walkRight"},
        {"templates/finish/shooting.json", "girl", 5, "walkLeft"},
        // The range's figure: the part being bought, its purchase, the bought figure.
        {"templates/finish/rangeSingle.json", "figure", 0, "part0"},
        {"templates/finish/rangeSingle.json", "figure", 10, "buy1"},
        {"templates/finish/rangeSingle.json", "figure", 2, "buy2"},
        {"templates/finish/rangeSingle.json", "figure", 3, "part3"},
        {"templates/finish/rangeSingle.json", "figure", 4, "bought"},
    };
    loadMain();  // the game around the pieces, as they expect it
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tpl) + " " + c.object + " " + std::to_string(c.value));
        std::vector<std::string> errors;
        const engine::Prefab p = content->prefab(c.tpl, &errors);
        ASSERT_TRUE(errors.empty()) << errors.front();
        engine::Object& root = p.spawn();
        engine::Animator* a = animatorOf(root, c.object);
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->controller);
        a->setAnimInt(c.value);
        a->advance(kFrame);
        EXPECT_EQ(a->stateName(), c.state);
        world->scene.destroyImmediate(root);
    }
}
