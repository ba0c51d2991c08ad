// The names of the game's sound list against the list the demo game plays:
// each name stands for the entry whose file it is named after, so that a name
// moved in the header or an entry moved in the list is caught.
#include "game/entity/sounds.h"
#include "platform/core/ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(SoundList, EachNameIsTheEntryOfItsFile)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    IniFile* ini = IniOpen((std::string(source) + "/data/Main/sounds.cfg").c_str());
    ASSERT_NE(ini, nullptr);
    struct Case
    {
        int n;
        const char* file;
    } cases[] = {
        {SOUND_SHIELD_UP, "shield_up"},
        {SOUND_SHIELD_DOWN, "shield_down"},
        {SOUND_PUSH, "push"},
        {SOUND_STOMP, "stomp"},
        {SOUND_STOMP_MISS, "stomp_miss"},
        {SOUND_FOE_HURT, "foe_hurt"},
        {SOUND_WRENCH, "wrench"},
        {SOUND_LEVER, "lever"},
        {SOUND_WHIP, "whip"},
        {SOUND_WHIP_ANCHOR, "whip_anchor"},
        {SOUND_WHIP_STUN, "whip_stun"},
        {SOUND_FREEZE_BEAM, "freeze_beam"},
        {SOUND_FROZEN, "frozen"},
        {SOUND_PULL_BEAM, "pull_beam"},
        {SOUND_CLIMB, "climb"},
        {SOUND_KEY_DOOR, "key_door"},
        {SOUND_WINDUP, "windup"},
        {SOUND_ATTACK, "attack"},
        {SOUND_CLUB_HIT, "club_hit"},
        {SOUND_SPIT, "spit"},
        {SOUND_SHOT_HIT, "shot_hit"},
        {SOUND_JUMP, "jump"},
        {SOUND_CHASE, "chase"},
        {SOUND_MUSKET, "musket"},
        {SOUND_RELOAD, "reload"},
        {SOUND_GAS, "gas"},
        {SOUND_CHARGE, "charge"},
        {SOUND_SPIT_WINDUP, "spit_windup"},
        {SOUND_TURRET, "turret"},
        {SOUND_TURRET_HIT, "turret_hit"},
        {SOUND_BURST, "burst"},
        {SOUND_FIELD_UP, "field_up"},
        {SOUND_SPIKE, "spike"},
        {SOUND_MUCUS, "mucus"},
        {SOUND_BUTTON, "button"},
        {SOUND_FIELD_DOWN, "field_down"},
        {SOUND_GLOB_FLIGHT, "glob_flight"},
        {SOUND_OUCH, "ouch"},
        {SOUND_TELEPORT, "teleport"},
        {SOUND_SUCK, "suck"},
        {SOUND_FIRE_CHARGE, "fire_charge"},
        {SOUND_FIRE_THROW, "fire_throw"},
        {SOUND_FIRE_FLIGHT, "fire_flight"},
        {SOUND_LIGHTNING, "lightning"},
        {SOUND_FIRE_HIT, "fire_hit"},
        {SOUND_METEOR, "meteor"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string file;
        const std::string section = "sound_" + std::to_string(c.n);
        EXPECT_TRUE(IniGetString(ini, section.c_str(), "file", file));
        EXPECT_EQ("Sounds\\" + std::string(c.file) + ".wav", file);
    }
    // No entry of the list goes without a name.
    EXPECT_FALSE(IniHasSection(ini, ("sound_" + std::to_string(SOUND_COUNT)).c_str()));
    EXPECT_TRUE(IniHasSection(ini, ("sound_" + std::to_string(SOUND_COUNT - 1)).c_str()));
    IniClose(&ini);
}
