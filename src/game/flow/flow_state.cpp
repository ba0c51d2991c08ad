// The dispatcher of the game states.
#include "game/flow/flow.h"
#include "platform/input/input.h"

GameStateProc GameStateTable[GS_COUNT] = {nullptr, IntroProc, GameProc, CreditsProc};
int CurrentGameState;

static GameStateProc _GameStateProc(int index)
{
    return index > GS_NONE && index < GS_COUNT ? GameStateTable[index] : nullptr;
}

// The current state's answer to a message; 1 when there is no state to answer.
static int _GameStateSend(int msg)
{
    GameStateProc proc = _GameStateProc(CurrentGameState);
    return proc ? proc(msg, 0, 0) : 1;
}

int GameStateSet(int index)
{
    // An index outside the table would call through memory that is no handler.
    if (index < GS_NONE || index >= GS_COUNT) return 0;
    if (CurrentGameState != GS_NONE) _GameStateSend(GS_LEAVE);
    // What was held in the state left does not act in the next one.
    InputClear();
    CurrentGameState = index;
    return _GameStateSend(GS_ENTER);
}

int GameStateUpdate()
{
    return _GameStateSend(GS_UPDATE);
}

int GameStateDraw()
{
    return _GameStateSend(GS_DRAW);
}

int GameStateLeave()
{
    return _GameStateSend(GS_LEAVE); // the index stays: the shell leaves only at shutdown
}
