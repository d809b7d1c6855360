// The room client over the in-process hub: matching, relay order, held calls across scene loads,
// ownership and departures.

#include <gtest/gtest.h>

#include "engine/animator.h"
#include "tests/services/rooms_fixture.h"

namespace {

using rooms::Target;
using roomtest::Board;
using roomtest::Player;

const rooms::Props kSilver{{"roomgrade", "silver"}};

rooms::RoomOptions gradeRoom(const std::string& grade) {
    rooms::RoomOptions o;
    o.maxPlayers = 2;
    o.props = {{"roomgrade", grade}};
    o.lobbyProps = {"roomgrade"};
    return o;
}

class HubRooms : public ::testing::Test {
  protected:
    rooms::LocalHub hub;
    std::vector<std::unique_ptr<Player>> players;

    Player& add(const std::string& version = "1") {
        players.push_back(std::make_unique<Player>());
        Player& p = *players.back();
        p.rc.useHub(hub);
        p.rc.setAutoJoinLobby(true);
        p.rc.setAutoSyncScene(true);
        roomtest::addBoardScene(*p.world, "battle");
        p.rc.connect(version);
        stepAll(2);
        return p;
    }
    void stepAll(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            for (auto& p : players)
                if (p) p->step();
    }
    // The player asks for a random room of the grade and creates one when none is there.
    void seek(Player& p, const std::string& grade) {
        p.rc.joinRandomRoom({{"roomgrade", grade}});
        stepAll(2);
        if (p.notices.has("randomFailed") && !p.rc.inRoom()) {
            p.rc.createRoom("", gradeRoom(grade));
            stepAll(2);
        }
    }
    // Two players in one room, both in the "battle" scene with its Board endpoint.
    std::pair<Player*, Player*> pairInBattle() {
        Player& a = add();
        Player& b = add();
        seek(a, "silver");
        seek(b, "silver");
        for (auto* p : {&a, &b})
            p->world->loadScene("battle");
        stepAll(2);
        return {&a, &b};
    }
};

TEST_F(HubRooms, ConnectIsIdempotentAndJoinsTheLobbyOnce) {
    Player& a = add();
    for (int i = 0; i < 5; ++i) {
        a.rc.connect("1"); // the matching screen asks every frame until it is in the lobby
        stepAll();
    }
    EXPECT_EQ(a.notices.seen, (std::vector<std::string>{"connected", "lobby"}));
    EXPECT_TRUE(a.rc.isConnected());
    EXPECT_TRUE(a.rc.inLobby());
    EXPECT_EQ(hub.clientCount(), 1u);
}

TEST_F(HubRooms, RandomJoinByPropertyPairsTheRightTwoAndNeverThree) {
    Player& a = add();
    Player& g = add();
    Player& b = add();
    Player& c = add();
    seek(a, "silver");
    seek(g, "golden");
    seek(b, "silver");
    ASSERT_TRUE(a.rc.inRoom());
    ASSERT_TRUE(b.rc.inRoom());
    EXPECT_EQ(a.rc.room()->name, b.rc.room()->name);
    EXPECT_NE(g.rc.room()->name, a.rc.room()->name);
    EXPECT_EQ(a.rc.playerCount(), 2);
    EXPECT_EQ(b.rc.playerCount(), 2);
    EXPECT_EQ(g.rc.playerCount(), 1);
    EXPECT_TRUE(a.rc.isMasterClient());
    EXPECT_FALSE(b.rc.isMasterClient());
    EXPECT_EQ(a.rc.localPlayer(), 1);
    EXPECT_EQ(b.rc.localPlayer(), 2);
    EXPECT_TRUE(a.notices.has("entered 2"));

    // A third silver player finds the silver room full.
    c.rc.joinRandomRoom(kSilver);
    stepAll(2);
    EXPECT_TRUE(c.notices.has("randomFailed"));
    EXPECT_FALSE(c.rc.inRoom());
    EXPECT_EQ(a.rc.playerCount(), 2);

    // Without a filter it takes the one room with a free place.
    c.rc.joinRandomRoom();
    stepAll(2);
    ASSERT_TRUE(c.rc.inRoom());
    EXPECT_EQ(c.rc.room()->name, g.rc.room()->name);
    EXPECT_EQ(hub.roomCount(), 2u);
}

TEST_F(HubRooms, RandomJoinMatchesOnlyLobbyListedPropertiesAndTheSameVersion) {
    Player& a = add();
    rooms::RoomOptions unlisted;
    unlisted.props = {{"roomgrade", "bronz"}}; // not listed in the lobby: nobody can filter on it
    a.rc.createRoom("", unlisted);
    Player& other = add("2");
    seek(other, "silver"); // another game version makes its own room
    Player& b = add();
    b.rc.joinRandomRoom({{"roomgrade", "bronz"}});
    stepAll(2);
    EXPECT_TRUE(b.notices.has("randomFailed"));
    EXPECT_FALSE(b.rc.inRoom());
    b.rc.joinRandomRoom();
    stepAll(2);
    ASSERT_TRUE(b.rc.inRoom());
    EXPECT_EQ(b.rc.room()->name, a.rc.room()->name);
}

TEST_F(HubRooms, CreateRefusesATakenNameAndAssignsUniqueOnes) {
    Player& a = add();
    Player& b = add();
    Player& c = add();
    a.rc.createRoom("nick", gradeRoom("silver"));
    stepAll(2);
    b.rc.createRoom("nick", gradeRoom("silver"));
    stepAll(2);
    EXPECT_TRUE(b.notices.has("createFailed"));
    EXPECT_FALSE(b.rc.inRoom());
    b.rc.createRoom("", gradeRoom("silver"));
    c.rc.createRoom("", gradeRoom("silver"));
    stepAll(2);
    ASSERT_TRUE(b.rc.inRoom() && c.rc.inRoom());
    EXPECT_FALSE(b.rc.room()->name.empty());
    EXPECT_NE(b.rc.room()->name, c.rc.room()->name);
    EXPECT_EQ(b.rc.room()->maxPlayers, 2);
}

TEST_F(HubRooms, AHiddenOrClosedRoomTakesNoRandomJoiner) {
    Player& a = add();
    Player& b = add();
    a.rc.createRoom("r", gradeRoom("silver"));
    stepAll(2);
    a.rc.setRoomVisible(false);
    stepAll(2);
    b.rc.joinRandomRoom(kSilver);
    stepAll(2);
    EXPECT_FALSE(b.rc.inRoom());
    b.rc.joinRoom("r"); // by name a hidden room can still be joined ...
    stepAll(2);
    EXPECT_TRUE(b.rc.inRoom());
    b.rc.leaveRoom();
    a.rc.setRoomOpen(false); // ... a closed one cannot
    stepAll(2);
    EXPECT_EQ(a.rc.playerCount(), 1);
    b.rc.joinRoom("r");
    stepAll(2);
    EXPECT_FALSE(b.rc.inRoom());
    EXPECT_TRUE(b.notices.has("joinFailed"));
    EXPECT_FALSE(a.rc.room()->open);
}

TEST_F(HubRooms, ToAllKeepsOneOrderOnEveryClientUnderInterleavedSends) {
    for (int latency : {0, 3}) {
        SCOPED_TRACE("latency " + std::to_string(latency));
        players.clear();
        hub.setLatencyFrames(0);
        auto [a, b] = pairInBattle();
        hub.setLatencyFrames(latency);
        for (int i = 0; i < 20; ++i) {
            a->view()->call("Put", Target::All, i);
            if (i % 3 == 0) a->view()->call("Put", Target::All, 50 + i); // two in one frame
            b->view()->call("Put", Target::All, 100 + i);
            stepAll();
        }
        stepAll(latency + 2);
        const auto& ga = a->board()->got;
        ASSERT_EQ(ga.size(), 47u);
        EXPECT_EQ(ga, b->board()->got);
        // The sender's own copy went through the service: it was not applied at once, and each sender's
        // calls keep their order and carry its player number.
        std::vector<std::string> fromA, fromB;
        for (const auto& s : ga)
            (s[0] == '1' ? fromA : fromB).push_back(s);
        EXPECT_EQ(fromA.front(), "1:Put(0)");
        EXPECT_EQ(fromA[1], "1:Put(50)");
        EXPECT_EQ(fromB.front(), "2:Put(100)");
        EXPECT_EQ(fromB.back(), "2:Put(119)");
    }
}

TEST_F(HubRooms, ToOthersSkipsTheSender) {
    auto [a, b] = pairInBattle();
    a->view()->call("MovingToy", Target::Others, "07", "Adam", 3);
    stepAll(2);
    EXPECT_TRUE(a->board()->got.empty());
    EXPECT_EQ(b->board()->got, (std::vector<std::string>{"1:MovingToy(07,Adam,3)"}));
}

TEST_F(HubRooms, DeliveryComesOnTheNextFrameOrLatencyFramesLater) {
    auto [a, b] = pairInBattle();
    for (int latency : {0, 2}) {
        hub.setLatencyFrames(latency);
        a->board()->got.clear();
        a->view()->call("Ping", Target::All);
        EXPECT_TRUE(a->board()->got.empty()) << "the sender's copy must not run at once";
        for (int f = 0; f <= latency; ++f) {
            EXPECT_TRUE(a->board()->got.empty()) << "frame " << f;
            a->step();
        }
        EXPECT_EQ(a->board()->got.size(), 1u) << "latency " << latency;
    }
}

TEST_F(HubRooms, ArgumentsThatDoNotFitAreDroppedAndLogged) {
    auto [a, b] = pairInBattle();
    struct Case {
        const char* name;
        rooms::Args args;
        const char* log;
    };
    const Case cases[] = {
        {"Put", {std::string("7")}, "do not fit"},
        {"Put", {7, 8}, "do not fit"},
        {"Put", {7.0f}, "do not fit"},
        {"Mixed", {1, 2, true, std::string("x")}, "do not fit"}, // an int where a float goes
        {"Nope", {}, "no handler"},
    };
    for (const auto& c : cases) {
        b->world->log().clear();
        EXPECT_TRUE(a->rc.sendCall("Board", c.name, Target::Others, c.args));
        stepAll(2);
        EXPECT_TRUE(b->board()->got.empty()) << c.name;
        EXPECT_TRUE(b->world->log().contains(c.log)) << c.name;
    }
    a->rc.sendCall("Board", "Mixed", Target::Others, {1, 2.5f, true, std::string("x")});
    stepAll(2);
    EXPECT_EQ(b->board()->got, (std::vector<std::string>{"Mixed(1,2.500000,true,x)"}));
}

TEST_F(HubRooms, TheSenderRefusesCallsTheServiceWouldRefuse) {
    auto [a, b] = pairInBattle();
    rooms::Args deck(28, 1); // the deck exchange: 28 arguments is the most a call carries
    EXPECT_TRUE(a->rc.sendCall("Board", "Deck", Target::Others, deck));
    deck.push_back(1);
    EXPECT_FALSE(a->rc.sendCall("Board", "Deck", Target::Others, deck));
    EXPECT_FALSE(a->rc.sendCall("Board", "Chat", Target::Others, {std::string(9000, 'x')}));
    EXPECT_TRUE(a->world->log().contains("not sent"));
    EXPECT_TRUE(a->world->log().contains("byte cap"));
    Player& alone = add();
    EXPECT_FALSE(alone.rc.sendCall("Board", "Put", Target::All, {1}));
}

TEST_F(HubRooms, CallsArrivingDuringASceneLoadWaitForTheNewScenesEndpoint) {
    Player& a = add();
    Player& b = add();
    seek(a, "silver");
    seek(b, "silver");
    // The old scene has an endpoint of the same id: it must not get the new scene's calls.
    std::vector<int> oldGot;
    for (auto* p : {&a, &b})
        p->world->scenes().add("Zero", [&oldGot](eng::World& w) {
            auto& o = w.createObject("Board");
            o.addComponent<rooms::RoomView>("Board").on("Put", [&oldGot](int v) { oldGot.push_back(v); });
        });
    int battleBuilds = 0;
    b.world->scenes().add("battle", [&battleBuilds](eng::World& w) {
        ++battleBuilds;
        auto& o = w.createObject("Board");
        o.addComponent<Board>();
        o.addComponent<rooms::RoomView>("Board");
    });
    a.world->loadScene("Zero");
    b.world->loadScene("Zero");
    stepAll(2);

    hub.setLatencyFrames(1);
    a.rc.loadSceneSynced("battle");
    a.step(); // a is in "battle" now
    ASSERT_TRUE(a.board());
    a.view()->call("Put", Target::All, 1);
    a.view()->call("Put", Target::All, 2);
    b.world->loadScene("battle"); // b also loads it by itself; the master's load must not load it twice
    for (int i = 0; i < 6; ++i)
        stepAll();
    EXPECT_EQ(battleBuilds, 1);
    EXPECT_TRUE(oldGot.empty());
    ASSERT_TRUE(b.board());
    EXPECT_EQ(b.board()->got, (std::vector<std::string>{"1:Put(1)", "1:Put(2)"}));
    EXPECT_EQ(a.board()->got, b.board()->got);
    EXPECT_EQ(b.rc.heldCalls(), 0u);
}

TEST_F(HubRooms, CallsWaitThroughAHeldAsyncLoadUpToABound) {
    auto [a, b] = pairInBattle();
    auto load = b->world->loadSceneAsync("battle");
    load->allowActivation = false; // a loading screen holding the switch
    for (int i = 0; i < 4100; ++i)
        a->view()->call("Put", Target::Others, i);
    stepAll(10);
    EXPECT_EQ(b->rc.heldCalls(), 4096u);
    EXPECT_TRUE(b->world->log().contains("too many calls waiting"));
    load->allowActivation = true;
    stepAll(3);
    ASSERT_EQ(b->board()->got.size(), 4096u);
    EXPECT_EQ(b->board()->got.front(), "1:Put(0)");
    EXPECT_EQ(b->board()->got.back(), "1:Put(4095)");
}

TEST_F(HubRooms, TheMastersSyncedLoadIsFollowed) {
    auto [a, b] = pairInBattle();
    int zeroBuilds = 0;
    b->world->scenes().add("Zero", [&zeroBuilds](eng::World&) { ++zeroBuilds; });
    b->rc.loadSceneSynced("battle"); // the other client's synced load is not followed
    stepAll(3);
    EXPECT_EQ(a->world->activeScene(), "battle");
    a->rc.loadSceneSynced("Zero");
    stepAll(3);
    EXPECT_EQ(b->world->activeScene(), "Zero");
    EXPECT_EQ(zeroBuilds, 1);
}

TEST_F(HubRooms, CallsForAMissingEndpointWaitAWhileThenAreDropped) {
    auto [a, b] = pairInBattle();
    a->rc.sendCall("Later", "Ping", Target::Others, {});
    a->rc.sendCall("Never", "Ping", Target::Others, {});
    a->view()->call("Put", Target::Others, 5); // other endpoints are not held up
    stepAll(3);
    EXPECT_EQ(b->board()->got, (std::vector<std::string>{"1:Put(5)"}));
    EXPECT_EQ(b->rc.heldCalls(), 2u);
    std::vector<std::string> later;
    b->world->createObject("Later").addComponent<rooms::RoomView>().on("Ping",
                                                                       [&later] { later.push_back("Ping"); });
    stepAll(2);
    EXPECT_EQ(later.size(), 1u);
    EXPECT_EQ(b->rc.heldCalls(), 1u);
    stepAll(400);
    EXPECT_EQ(b->rc.heldCalls(), 0u);
    EXPECT_TRUE(b->world->log().contains("does not exist here"));
}

// A handshake repeats its call until it is answered, so its last repeats can arrive after the endpoint
// has gone with its scene: they are dropped without an error. A call for an endpoint this client never
// had in the room is still one.
TEST_F(HubRooms, ALateCallForAnEndpointGoneWithItsSceneIsDroppedQuietly) {
    auto [a, b] = pairInBattle();
    eng::Object& gone = b->world->createObject("Handshake");
    gone.addComponent<rooms::RoomView>().on("Ready", [] {});
    stepAll(1);
    b->world->destroy(gone);
    stepAll(1);
    a->rc.sendCall("Handshake", "Ready", Target::Others, {});
    stepAll(400);
    EXPECT_EQ(b->rc.heldCalls(), 0u);
    EXPECT_EQ(b->world->log().count(eng::LogKind::Error), 0);
    a->rc.sendCall("Never", "Ready", Target::Others, {});
    stepAll(400);
    EXPECT_TRUE(b->world->log().contains("does not exist here"));
}

TEST_F(HubRooms, DisconnectDropsThePlayerCountAndPassesTheMaster) {
    auto [a, b] = pairInBattle();
    a->rc.disconnect();
    EXPECT_FALSE(a->rc.inRoom());
    EXPECT_EQ(a->rc.playerCount(), 0);
    stepAll(2);
    EXPECT_EQ(a->notices.count("disconnected"), 1);
    EXPECT_EQ(b->rc.playerCount(), 1);
    EXPECT_TRUE(b->notices.has("left 1"));
    EXPECT_TRUE(b->rc.isMasterClient());
    // Harmless when not connected, or connected in no room.
    a->rc.disconnect();
    stepAll(2);
    EXPECT_EQ(a->notices.count("disconnected"), 1);
    // A World that goes away takes its client out of the room too.
    Player& c = add();
    c.rc.joinRandomRoom();
    stepAll(2);
    ASSERT_EQ(b->rc.playerCount(), 2);
    players.back().reset();
    stepAll(2);
    EXPECT_EQ(b->rc.playerCount(), 1);
    EXPECT_EQ(hub.clientCount(), 1u);
}

TEST_F(HubRooms, WhatWasInFlightFromARoomJustLeftIsIgnored) {
    auto [a, b] = pairInBattle();
    hub.setLatencyFrames(2);
    a->view()->call("Put", Target::Others, 1); // on its way to b ...
    b->rc.leaveRoom();                         // ... when b leaves and makes a room of its own
    b->rc.createRoom("solo", gradeRoom("silver"));
    a->view()->call("Put", Target::Others, 2); // a is alone now: this reaches nobody
    stepAll(6);
    EXPECT_TRUE(b->board()->got.empty());
    ASSERT_TRUE(b->rc.inRoom());
    EXPECT_EQ(b->rc.room()->name, "solo");
    EXPECT_EQ(b->rc.playerCount(), 1);
    EXPECT_TRUE(b->rc.isMasterClient());
    EXPECT_EQ(a->rc.playerCount(), 1);
}

TEST_F(HubRooms, OwnershipMovesThroughTheServiceAndFallsBackToTheMaster) {
    auto [a, b] = pairInBattle();
    EXPECT_TRUE(a->view()->isMine()); // nobody was given it: the master's
    EXPECT_FALSE(b->view()->isMine());
    b->view()->takeOwnership(); // not b's to take
    stepAll(2);
    EXPECT_FALSE(b->view()->isMine());
    EXPECT_TRUE(a->view()->isMine());
    EXPECT_TRUE(b->world->log().contains("not given to player 2"));
    a->view()->transferOwnership(2);
    EXPECT_FALSE(a->view()->isMine());
    stepAll(2);
    EXPECT_EQ(a->view()->owner(), 2);
    EXPECT_TRUE(b->view()->isMine());
    b->rc.leaveRoom();
    stepAll(2);
    EXPECT_TRUE(a->view()->isMine());
    EXPECT_TRUE(b->view()->isMine()); // out of a room everything is this client's
}

TEST_F(HubRooms, TheOwnersAnimatorParametersAreMirroredToTheOthers) {
    auto [a, b] = pairInBattle();
    auto controller = std::make_shared<eng::AnimatorController>("thumb");
    controller->addState("Up");
    controller->addState("Down");
    controller->onBool("Fist", true, "Down").onBool("Fist", false, "Up");
    auto thumb = [&](Player& p) -> eng::Animator& {
        auto& o = p.world->createObject("rThumbBlue");
        auto& anim = o.addComponent<eng::Animator>(controller);
        o.addComponent<rooms::RoomView>();
        o.addComponent<rooms::AnimatorSync>(std::vector<rooms::SyncedParam>{
            {"Fist"}, {"size", rooms::ParamKind::Int}, {"pop", rooms::ParamKind::Trigger}});
        return anim;
    };
    eng::Animator& onA = thumb(*a);
    eng::Animator& onB = thumb(*b);
    stepAll(2);
    a->world->find("rThumbBlue")->getComponent<rooms::RoomView>()->transferOwnership(2); // blue's own thumb
    stepAll(2);
    onB.setBool("Fist", true);
    onB.setInteger("size", 3);
    onB.setTrigger("pop");
    onA.setBool("Fist", false); // not a's to move: nothing goes out from a
    stepAll(3);
    EXPECT_TRUE(onA.getBool("Fist"));
    EXPECT_EQ(onA.getInteger("size"), 3);
    EXPECT_EQ(onA.currentState(), "Down");
    EXPECT_TRUE(onA.triggerSet("pop"));
    EXPECT_TRUE(onB.getBool("Fist"));
    onB.setBool("Fist", false);
    stepAll(3);
    EXPECT_FALSE(onA.getBool("Fist"));
    EXPECT_EQ(onA.currentState(), "Up");
}

} // namespace
