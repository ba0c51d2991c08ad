// The round of play on the demo data, headless on the recording device.
#include "screens_play.h"

namespace
{

TEST_F(PlayRound, PauseRestartGameOverRetryVictoryAndTheWayBackToTheHub)
{
    Play();
}

TEST_P(TutorialRoute, ANewProfilePlaysTheTutorialToItsHomeAndComesBackToTheHub)
{
    Play();
}
INSTANTIATE_TEST_SUITE_P(Paces, TutorialRoute, ::testing::ValuesIn(kRoutePaces), RoutePaceName);

} // namespace
