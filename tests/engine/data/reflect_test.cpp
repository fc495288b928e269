// Declaring a type: fields and operations a component has from a base class, listed among its
// own in the order written, and a reflect the registration cannot reach caught at compile time.
#include <gtest/gtest.h>

#include <string>

#include "engine/data/Codecs.h"
#include "engine/data/Context.h"

namespace {

// Shared by two kinds of launcher; not a type of its own in content files.
class rfLauncher : public engine::Component {
public:
    float power = 0.f;
    std::string label;
    int fired = 0;
    void Fire(int n) { fired += n; }
    void Reset() { fired = 0; }
};

class rfCannon : public rfLauncher {
    ENGINE_COMPONENT(rfCannon)
public:
    bool loud = false;
    int shells = 0;

    template <class R>
    static void reflect(R& r) {
        using S = rfCannon;
        r.field("loud", &S::loud)
            .field("power", &S::power)
            .field("shells", &S::shells)
            .field("label", &S::label)
            .op("Fire", &S::Fire)
            .op("Reset", &S::Reset);
    }
};

class rfHidden : public engine::Component {
    ENGINE_COMPONENT(rfHidden)
public:
    int value = 0;

private:
    template <class R>
    static void reflect(R& r) {
        r.field("value", &rfHidden::value);
    }
};

class rfPlain : public engine::Component {
    ENGINE_COMPONENT(rfPlain)
};

struct rfInherits : rfCannon {};

}  // namespace

// A private reflect would register the type with no fields: Types::component rejects it.
static_assert(engine::declaresReflect<rfHidden>);
static_assert(engine::declaresReflect<rfCannon>);
static_assert(engine::declaresReflect<rfInherits>);
static_assert(!engine::declaresReflect<rfPlain>);

TEST(DataReflect, BaseClassFieldsAndOperationsServeTheDerivedType) {
    const engine::TypeInfo& type = engine::Types::component<rfCannon>();
    ASSERT_EQ(type.fields.size(), 4u);
    rfCannon a;
    a.loud = true;
    a.power = 2.5f;
    a.shells = 7;
    a.label = "a label too long to sit inside the string itself";
    void* self = type.self(&a);
    EXPECT_EQ(type.field("power")->address(self), &a.power);
    EXPECT_EQ(type.field("label")->address(self), &a.label);
    EXPECT_EQ(type.field("shells")->address(self), &a.shells);

    const engine::Json dumped = engine::codec::dumpFields(type, self);
    std::string order;
    for (const auto& [name, value] : dumped.items()) order += name + " ";
    EXPECT_EQ(order, "loud power shells label ");
    EXPECT_EQ(dumped["power"], 2.5f);

    // Copied through the plan that takes plain neighbours in one step.
    engine::CopyContext ctx;
    for (int round = 0; round < 2; ++round) {
        rfCannon b;
        engine::codec::copyFields(type, self, type.self(&b), ctx);
        EXPECT_TRUE(b.loud);
        EXPECT_EQ(b.power, 2.5f);
        EXPECT_EQ(b.shells, 7);
        EXPECT_EQ(b.label, a.label);
    }

    type.op("Fire")->call(self, engine::OpArg{3});
    type.op("Fire")->call(self, engine::OpArg{2});
    EXPECT_EQ(a.fired, 5);
    EXPECT_EQ(type.op("Fire")->argKind, 'i');
    type.op("Reset")->call(self, engine::OpArg{});
    EXPECT_EQ(a.fired, 0);
}
