// The game-state dispatcher and the screens the shell and the game share:
// the running transition, the loading image and line, the blob shadow.
#include "game/flow/flow.h"
#include "gfx/2d/font.h"
#include "gfx/2d/texture.h"
#include "gfx/2d/transition.h"
#include "gfx/core/gfx_device.h"
#include "gfx/core/gfx_handle.h"
#include "support/record_device.h"
#include "support/testing.h"
#include "sys/d3dx/d3dx.h"

#include "../../gfx/2d/gfx2d_fixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// ---- Dispatcher ----

std::string g_log;    // "<state><message>" per handler call, e.g. "1e 1u 1d 1l"
int g_switchOnUpdate; // a state that its update switches to, 0: none
// What the handlers answer to GS_ENTER; a test sets it to 0 to see whether a refused entry changes
// anything for the caller.
int g_enterAnswer = 1;

void Note(int state, int msg)
{
    // Indexed by the message itself, so the letters must keep the numeric order of the messages:
    // enter, update, draw, leave.
    static const char kMsg[] = "eudl";
    if (!g_log.empty()) g_log += ' ';
    g_log += std::to_string(state);
    g_log += kMsg[msg];
}

// Each N makes a separate function, so the number in the log tells which table slot was called.
// The note is taken before any switch, which puts a state's own "u" ahead of the leave and enter
// it sets off.
template <int N> int Proc(int msg, int a, int b)
{
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    Note(N, msg);
    if (msg == GS_UPDATE && g_switchOnUpdate)
    {
        int to = g_switchOnUpdate;
        // Cleared before the call so that the switch happens once; left set, the next update of
        // whichever state is current would switch again.
        g_switchOnUpdate = 0;
        GameStateSet(to);
    }
    return msg == GS_ENTER ? g_enterAnswer : 7; // 7: the handler's own answer comes back
}

// The table and the current index are globals, so the whole table is saved and put back around
// each test. The index is written directly rather than through GameStateSet, so that no handler
// gets a message from the set-up or the clean-up.
struct GameStates : ::testing::Test
{
    GameStateProc saved[GS_COUNT];
    void SetUp() override
    {
        for (int i = 0; i < GS_COUNT; ++i) saved[i] = GameStateTable[i];
        GameStateTable[1] = Proc<1>;
        GameStateTable[2] = Proc<2>;
        GameStateTable[3] = nullptr; // a slot whose state is not there yet
        CurrentGameState = 0;
        g_log.clear();
        g_switchOnUpdate = 0;
        g_enterAnswer = 1;
    }
    void TearDown() override
    {
        for (int i = 0; i < GS_COUNT; ++i) GameStateTable[i] = saved[i];
        CurrentGameState = 0;
    }
};

TEST_F(GameStates, EachChangeLeavesThenEntersAndFramesGoToTheCurrentState)
{
    enum Op
    {
        Set,
        Update,
        Draw,
        Leave
    };
    // The rows form one sequence: each starts from the state the rows before it left, so their
    // order matters. A result of 7 comes from a handler, while 1 with an empty log means there was
    // none to call. A refused index answers 0 and sends no leave, so state 1 is still entered when
    // the shutdown row leaves it.
    struct Step
    {
        const char* what;
        Op op;
        int arg;
        int result;
        int current;
        const char* calls;
    } steps[] = {
        {"nothing entered yet: update", Update, 0, 1, 0, ""},
        {"nothing entered yet: leave", Leave, 0, 1, 0, ""},
        {"first state", Set, 1, 1, 1, "1e"},
        {"update", Update, 0, 7, 1, "1u"},
        {"draw", Draw, 0, 7, 1, "1d"},
        {"to the game", Set, 2, 1, 2, "1l 2e"},
        {"the same state again", Set, 2, 1, 2, "2l 2e"},
        {"a state without a handler", Set, 3, 1, 3, "2l"},
        {"its frames", Update, 0, 1, 3, ""},
        {"back", Set, 1, 1, 1, "1e"},
        {"an index past the table", Set, 4, 0, 1, ""},
        {"a negative index", Set, -1, 0, 1, ""},
        {"shutdown", Leave, 0, 7, 1, "1l"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        g_log.clear();
        int r = s.op == Set      ? GameStateSet(s.arg)
                : s.op == Update ? GameStateUpdate()
                : s.op == Draw   ? GameStateDraw()
                                 : GameStateLeave();
        EXPECT_EQ(r, s.result);
        EXPECT_EQ(CurrentGameState, s.current) << "the index stays after a leave";
        EXPECT_EQ(g_log, s.calls);
    }
}

TEST_F(GameStates, AStateThatSwitchesInItsUpdateIsLeftAtOnce)
{
    GameStateSet(1);
    g_log.clear();
    g_switchOnUpdate = 2;
    // Set after state 1 was entered, so only the entry into state 2 answers 0.
    g_enterAnswer = 0; // callers ignore what the enter answers
    // The switch is nested: state 1 logs "1u", its GameStateSet(2) sends "1l" and "2e", and only
    // then does state 1's handler return the 7 that comes back here.
    EXPECT_EQ(GameStateUpdate(), 7);
    EXPECT_EQ(g_log, "1u 1l 2e");
    EXPECT_EQ(CurrentGameState, 2);
    g_log.clear();
    GameStateDraw();
    EXPECT_EQ(g_log, "2d");
}

// ---- Shared screens ----

struct SharedScreens : Gfx2DTest
{
    // These screens live in globals that outlast a test, so each is emptied here, before the base
    // fixture's own teardown runs.
    void TearDown() override
    {
        TransitionSet(nullptr);
        LoadingScreenSetImage(nullptr);
        ShadowTextureFree();
        if (MainFont) FontDestroy(&MainFont);
        MainFont = nullptr;
        Gfx2DTest::TearDown();
    }
    std::string Events() { return RecordedEvents(dev); }
    // The top-left corner of a recorded sprite draw.
    static void TopLeft(const D9DrawRecord& d, float* x, float* y)
    {
        // The recorded bytes are read in the sprite batch's vertex layout, so this suits sprite
        // draws only; the text draw below is read with another stride.
        const D9XSprite::Vertex* v = (const D9XSprite::Vertex*)d.vertices.data();
        *x = v[0].x;
        *y = v[0].y;
    }
};

// A transition whose steps answer from a list, counting what it is asked.
struct FakeFade
{
    // One answer is used up by each update and nothing checks the end, so a test must list at
    // least as many answers as it makes updates.
    std::vector<int> answers;
    size_t next = 0;
    int steps = 0, draws = 0, destroys = 0;
};

int FakeFadeFunc(ScreenTransition* t, int msg, const void*, int)
{
    FakeFade* f = (FakeFade*)t->state;
    switch (msg)
    {
        case TRANSMSG_UPDATE: ++f->steps; return f->answers[f->next++];
        case TRANSMSG_DRAW: ++f->draws; return 1;
        case TRANSMSG_DESTROY:
            ++f->destroys;
            // The state belongs to the test, which still reads its counters after the transition
            // is gone, so it is only detached here and not deleted.
            t->state = nullptr;
            return 1;
    }
    return 0;
}

ScreenTransition* MakeFake(FakeFade* f)
{
    ScreenTransition* t = new ScreenTransition{};
    t->type = 2;
    t->state = f;
    t->func = FakeFadeFunc;
    return t;
}

TEST_F(SharedScreens, TheTransitionIsDrawnEachFrameUntilItEndsThenTheSlotEmpties)
{
    TransitionUpdate(); // nothing installed: nothing happens
    FakeFade fade;
    fade.answers = {1, 1, -1};
    TransitionSet(MakeFake(&fade));
    for (int frame = 0; frame < 2; ++frame) TransitionUpdate();
    EXPECT_EQ(fade.draws, 2);
    EXPECT_NE(TransitionGet(), nullptr);
    TransitionUpdate(); // the end: destroyed without a last draw
    EXPECT_EQ(fade.steps, 3);
    EXPECT_EQ(fade.draws, 2);
    EXPECT_EQ(fade.destroys, 1);
    EXPECT_EQ(TransitionGet(), nullptr);
    TransitionUpdate();
    EXPECT_EQ(fade.steps, 3);

    // A new transition ends the running one; none ends it too.
    FakeFade first, second;
    // Neither of these is ever updated, so their destroy counts come from TransitionSet alone.
    first.answers = second.answers = {1};
    TransitionSet(MakeFake(&first));
    TransitionSet(MakeFake(&second));
    EXPECT_EQ(first.destroys, 1);
    EXPECT_EQ(second.destroys, 0);
    TransitionSet(nullptr);
    EXPECT_EQ(second.destroys, 1);
    EXPECT_EQ(TransitionGet(), nullptr);
}

TEST_F(SharedScreens, ARealFadeRunsFromTheSlotAndGoesWhenDone)
{
    FakeClock clock;
    TransitionParams p = {{255, 255, 255}, nullptr, 1000};
    TransitionSet(TransitionCreate(TRANSITION_FADEOUTSCREEN, &p));
    ASSERT_NE(TransitionGet(), nullptr);
    clock.AdvanceMs(500);
    D9RecordClear(dev);
    TransitionUpdate();
    EXPECT_EQ(Draws().size(), 6u) << "the frozen screen's 3 x 2 tiles";
    // 500 + 501 = 1001 ms, just past the 1000 ms the fade was given, so the next update ends it
    // and draws nothing.
    clock.AdvanceMs(501);
    D9RecordClear(dev);
    TransitionUpdate();
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(TransitionGet(), nullptr);
}

TEST_F(SharedScreens, TheLoadingImageIsCentredOnBlackInTwoPresentedFrames)
{
    struct Case
    {
        const char* name;
        int w, h;
        // Half of what the image leaves over: (640 - 128) / 2 = 256 and (480 - 64) / 2 = 208. A
        // wider image gets a negative x, (640 - 1024) / 2 = -192, and is cut equally on both
        // sides.
        float x, y; // its top-left corner on the 640 x 480 screen
    } cases[] = {
        {"smaller than the screen", 128, 64, 256, 208},
        {"wider than the screen", 1024, 64, -192, 208},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LoadingScreenSetImage(TextureCreateCustom(0, "load", c.w, c.h, 1, 0, GFXFMT_A8R8G8B8));
        ASSERT_NE(LoadingScreenGetImage(), nullptr);
        D9RecordClear(dev);
        LoadingScreenDraw();
        EXPECT_EQ(Events(), "clear begin draw end present clear begin draw end present");
        for (const D9RecordEvent& e : D9RecordEvents(dev))
            if (e.kind == D9REC_CLEAR)
            {
                EXPECT_EQ(e.clearRects, 0u) << "the whole screen: nothing of the one before stays";
                EXPECT_EQ(e.clearColor, 0u);
            }
        ASSERT_EQ(Draws().size(), 2u);
        for (const D9DrawRecord& d : Draws())
        {
            EXPECT_EQ(d.textures[0], LoadingScreenGetImage()->texture);
            float x, y;
            TopLeft(d, &x, &y);
            // Half a pixel up and left of the whole-pixel place, as Direct3D 9 needs for texel
            // centres to fall on pixel centres: 256 becomes 255.5.
            EXPECT_FLOAT_EQ(x, c.x - 0.5f);
            EXPECT_FLOAT_EQ(y, c.y - 0.5f);
            EXPECT_EQ(((const D9XSprite::Vertex*)d.vertices.data())->color, 0xFFFFFFFFu);
        }
    }
    LoadingScreenSetImage(nullptr);
    EXPECT_EQ(LoadingScreenGetImage(), nullptr);
    D9RecordClear(dev);
    LoadingScreenDraw();
    EXPECT_EQ(Events(), "") << "no image, no frames";
}

TEST_F(SharedScreens, TheLoadingLineClearsItsStripAndDrawsTheTextAsComposed)
{
    LoadingScreenText("Initializing Script Engine...");
    EXPECT_TRUE(D9RecordEvents(dev).empty()) << "nothing without the main font";

    MainFont = FontCreate("Arial", 12, 0);
    ASSERT_NE(MainFont, nullptr);
    int extent[2];
    FontGetExtent(MainFont, "x", extent);
    struct Case
    {
        const char* name;
        const char* format;
        const char* arg;
        // The first line has 7 + 4 + 14 = 25 glyphs without its spaces, the second 4 + 2 + 2 + 3 +
        // 2 = 13. The second count holds only if the composed line is not taken as a format again,
        // which would replace its %d and %s.
        uint32_t triangles; // two per glyph other than a space
    } cases[] = {
        {"a map's name", "Loading Map: %s", "Maps\\cloud.bsp", 2 * 25},
        {"percent signs in the composed line", "%s", "100% of %d and %s", 2 * 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        D9RecordClear(dev);
        LoadingScreenText(c.format, c.arg);
        EXPECT_EQ(Events(), "clear begin draw end present");
        // The clear is event 0 because the recording was emptied just before the call and the
        // order was checked above.
        const D9RecordEvent& clear = D9RecordEvents(dev)[0];
        EXPECT_EQ(clear.clearRects, 1u) << "only the strip under the line";
        EXPECT_EQ(clear.clearColor, 0u);
        EXPECT_EQ(clear.clearFlags, (uint32_t)(D9CLEAR_TARGET | D9CLEAR_ZBUFFER));
        ASSERT_EQ(Draws().size(), 1u);
        EXPECT_EQ(Draws()[0].primitiveCount, c.triangles);
        // The line sits on the bottom edge, starting at the left.
        D9VertexBuffer* vb = const_cast<D9VertexBuffer*>(Draws()[0].stream0);
        float* v = nullptr;
        vb->Lock(0, 0, (void**)&v, D9LOCK_READONLY);
        // A vertex is 7 floats here, so this is float 1, the y, of vertex 1.
        float top = v[1 * 7 + 1]; // the first glyph's top-left corner
        vb->Unlock();
        EXPECT_NEAR(top, 480 - extent[1] - 0.5f, 1e-3);
    }
}

TEST_F(SharedScreens, TheBlobShadowIsMadeOnceAndFreed)
{
    ShadowTextureCreate();
    Texture* first = ShadowTextureGet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "shadow");
    EXPECT_EQ(TextureGetWidth(first), 64u);
    EXPECT_EQ(TextureGetHeight(first), 64u);
    // From here on the pointer in first may no longer be used, so the new texture is fetched again
    // through ShadowTextureGet.
    ShadowTextureCreate(); // the previous one goes (a leak check would name it otherwise)
    ASSERT_NE(ShadowTextureGet(), nullptr);
    ShadowTextureFree();
    EXPECT_EQ(ShadowTextureGet(), nullptr);
    ShadowTextureFree(); // twice is harmless
}

} // namespace
