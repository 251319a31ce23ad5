// The DDE methods between two objects of this process: one serves its screen by its name,
// the other's settings name the server, topic and item it requests, pokes and executes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "classes/common_methods.h"
#include "classes/tests/bound_object.h"
#include "platform/outside/linkole/linkole.h"

using namespace merok::adt;

TEST(DdeMethodsTest, AClientRequestsPokesAndExecutesOnAServingObject) {
    BoundObject server(kObjectTextBox);
    server.screen.name = "Sheet";
    server.object.name = "Total";
    server.object.text = "42";
    EXPECT_EQ(server.Set(32, -1), 0);  // DDEServerEnable

    BoundObject client(kObjectTextBox);
    client.object.name = "Copy";
    const auto set_text = [&](std::uint16_t id, const std::string& text) {
        PropertyValue v{0, text.c_str(), static_cast<std::uint16_t>(text.size())};
        return OBJADTSET(client.Ref(), id, &v);
    };
    EXPECT_EQ(OBJADTDDEUSEDATA(client.Ref()), -1);  // nothing received yet
    EXPECT_EQ(OBJADTSETPROPERTYDATA(client.Ref(), "Sheet|Sheet!Total"), 0);
    EXPECT_EQ(client.GetText(27), "Sheet");
    EXPECT_EQ(client.GetText(28), "Total");
    EXPECT_EQ(OBJADTSETPROPERTYDATA(client.Ref(), "no link"), -1);

    EXPECT_EQ(OBJADTDDECLIENTLINKREQUEST(client.Ref()), 0);
    EXPECT_EQ(client.object.text, "42");
    EXPECT_EQ(client.Get(44), 0);  // DDEClientStatus
    EXPECT_EQ(server.Get(33), 1);  // DDEServerActive

    client.object.text = "43";
    EXPECT_EQ(OBJADTDDECLIENTLINKPOKE(client.Ref()), 0);
    EXPECT_EQ(server.object.text, "43");
    client.object.text = "";
    EXPECT_EQ(OBJADTDDEUSEDATA(client.Ref()), 0);
    EXPECT_EQ(client.object.text, "42");

    auto& calls = merok::outside::LinkOleCalls();
    calls.clear();
    EXPECT_EQ(OBJADTDDECLIENTLINKEXECUTE(client.Ref(), "[Recalc]"), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "dde-execute Sheet [Recalc]"), calls.end());

    // An item no object serves, a topic no screen has, a server that stopped serving.
    set_text(28, "Missing");
    EXPECT_EQ(OBJADTDDECLIENTLINKREQUEST(client.Ref()), -1);
    EXPECT_EQ(client.Get(44), 1);
    set_text(27, "Elsewhere");
    EXPECT_EQ(OBJADTDDECLIENTLINKEXECUTE(client.Ref(), "[Recalc]"), -1);
    set_text(27, "Sheet");
    // Another service that serves no screen of that name.
    BoundObject other(kObjectTextBox);
    other.screen.name = "Other";
    EXPECT_EQ(other.Set(32, -1), 0);
    set_text(26, "Other");
    EXPECT_EQ(OBJADTDDECLIENTLINKEXECUTE(client.Ref(), "[Recalc]"), -1);
    set_text(26, "Sheet");
    set_text(28, "Total");
    EXPECT_EQ(server.Set(32, 0), 0);
    EXPECT_EQ(OBJADTDDECLIENTLINKREQUEST(client.Ref()), -1);
}
