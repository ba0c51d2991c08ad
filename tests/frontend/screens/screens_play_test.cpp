// The round of play on the demo data, headless on the recording device.
#include "screens_play.h"

namespace
{

TEST_F(PlayRound, PauseRestartGameOverRetryVictoryAndTheWayBackToTheHub)
{
    Play();
}

TEST_F(TutorialRound, ANewProfilePlaysTheTutorialToItsHomeAndComesBackToTheHub)
{
    Play();
}

} // namespace
