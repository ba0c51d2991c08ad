// The demo's letter grid (the new profile's screen, menu_new) as the menu
// engine reads it: every key, the letters and ERASE, DONE and BACK, leads on in
// all four directions to another key, left and right along its row (round to
// the row's other end), up and down to a row above or below (round from the
// top row to the bottom one and back).
#include "../menus/menu_testing.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

TEST_F(MenuTest, EveryKeyOfTheLetterGridLeadsOnInAllFourDirections)
{
    const char* source = getenv("KK_SOURCE_DIR");
    ASSERT_TRUE(source) << "KK_SOURCE_DIR is not set";
    std::string path = std::string(source) + "/data/Main/Data/menu_new.ini";
    ASSERT_EQ(1, MenuCreate(path.c_str(), RecordingProc));
    Menu* m = MenuStackGet(0);
    ASSERT_NE(nullptr, m);

    // The screen's keys: 1001 to 1026 the letters A to Z, 1027 erase, 1028 done, 1029 back.
    struct Key
    {
        std::string text;
        float x, y;
        int links[4];
    };
    std::map<int, Key> keys;
    for (const ObjectID& id : m->items)
    {
        ButtonText* b = dynamic_cast<ButtonText*>(IDPoolGet<MenuItem>(id));
        if (!b || b->itemId < 1001 || b->itemId > 1029) continue;
        Key k = {b->text, b->fly.end[0], b->fly.end[1], {}};
        for (int d = 0; d < 4; ++d) k.links[d] = b->GetLink(d);
        EXPECT_TRUE(keys.emplace(b->itemId, k).second) << "one key of ID " << b->itemId;
    }
    ASSERT_EQ(29u, keys.size()) << "26 letters, erase, done and back";
    for (int id = 1001; id <= 1026; ++id)
        EXPECT_EQ(std::string(1, (char)('A' + id - 1001)), keys[id].text);
    EXPECT_EQ("ERASE", keys[1027].text);
    EXPECT_EQ("DONE", keys[1028].text);
    EXPECT_EQ("BACK", keys[1029].text);

    auto sameRow = [](const Key& a, const Key& b) { return std::fabs(a.y - b.y) < 1; };
    float topY = 1e9f, bottomY = -1e9f;
    for (const auto& [id, k] : keys)
    {
        topY = std::min(topY, k.y);
        bottomY = std::max(bottomY, k.y);
    }
    const char* const way[4] = {"UP", "DOWN", "LEFT", "RIGHT"};
    for (const auto& [id, k] : keys)
        for (int d = 0; d < 4; ++d)
        {
            SCOPED_TRACE(k.text + " " + way[d]);
            auto to = keys.find(k.links[d]);
            ASSERT_NE(to, keys.end()) << "a link to a key, not " << k.links[d];
            const Key& t = to->second;
            ASSERT_NE(to->first, id) << "not to itself";
            // Up to a row above, or round from the top row to the bottom one; down the same.
            const bool upOk = t.y < k.y - 1 || (k.y == topY && t.y == bottomY);
            const bool downOk = t.y > k.y + 1 || (k.y == bottomY && t.y == topY);
            EXPECT_TRUE(d != 0 || upOk) << t.text;
            EXPECT_TRUE(d != 1 || downOk) << t.text;
            if (d >= 2)
            {
                ASSERT_TRUE(sameRow(k, t)) << t.text;
                // The nearest key that way along the row; at the row's end, round to the key
                // farthest the other way.
                const float sign = d == 2 ? -1.0f : 1.0f;
                const Key* near = nullptr;
                const Key* far = nullptr;
                for (const auto& [oid, o] : keys)
                {
                    if (oid == id || !sameRow(k, o)) continue;
                    float along = (o.x - k.x) * sign;
                    if (along > 0 && (!near || along < (near->x - k.x) * sign)) near = &o;
                    if (along < 0 && (!far || along < (far->x - k.x) * sign)) far = &o;
                }
                const Key* want = near ? near : far;
                ASSERT_NE(want, nullptr);
                EXPECT_EQ(want->text, t.text);
            }
        }
}
