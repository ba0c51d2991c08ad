// Level fixtures: ".map" text for boxes, wedges and rooms, and the four small
// test levels (a room, a step, a slope, brush models) built from them.
// Compiling them needs the level compiler library (kk_mapc_lib).
#pragma once
#include <cstdio>
#include <string>

// An axis-aligned box brush (map coordinates, z up).
inline std::string MapBrushBox(double x0, double y0, double z0, double x1, double y1, double z1,
                               const char* tex = "test/wall")
{
    std::string s = "{\n";
    char line[256];
    auto face = [&](double px, double py, double pz, int ax, int ay, int az, int bx, int by, int bz)
    {
        // Points p0, p0 + a, p0 + b with (b x a) the outward normal.
        snprintf(line, sizeof line, "( %g %g %g ) ( %g %g %g ) ( %g %g %g ) %s 0 0 0 1 1\n", px, py,
                 pz, px + ax * 16, py + ay * 16, pz + az * 16, px + bx * 16, py + by * 16,
                 pz + bz * 16, tex);
        s += line;
    };
    face(x0, y0, z0, 0, 1, 0, 0, 0, 1);
    face(x1, y0, z0, 0, 0, 1, 0, 1, 0);
    face(x0, y0, z0, 0, 0, 1, 1, 0, 0);
    face(x0, y1, z0, 1, 0, 0, 0, 0, 1);
    face(x0, y0, z0, 1, 0, 0, 0, 1, 0);
    face(x0, y0, z1, 0, 1, 0, 1, 0, 0);
    return s + "}\n";
}

// A wedge: its slope rises along +x from z0 at x0 to z1 at x1; flat bottom, upright back at x1.
inline std::string MapBrushWedge(double x0, double y0, double z0, double x1, double y1, double z1,
                                 const char* tex = "test/slope")
{
    std::string s = "{\n";
    char line[256];
    auto add = [&](double ax, double ay, double az, double bx, double by, double bz, double cx,
                   double cy, double cz)
    {
        snprintf(line, sizeof line, "( %g %g %g ) ( %g %g %g ) ( %g %g %g ) %s 0 0 0 1 1\n", ax, ay,
                 az, bx, by, bz, cx, cy, cz, tex);
        s += line;
    };
    add(x1, y0, z0, x1, y0, z0 + 16, x1, y0 + 16, z0);                    // back, +x
    add(x0, y0, z0, x0, y0, z0 + 16, x0 + 16, y0, z0);                    // -y
    add(x0, y1, z0, x0 + 16, y1, z0, x0, y1, z0 + 16);                    // +y
    add(x0, y0, z0, x0 + 16, y0, z0, x0, y0 + 16, z0);                    // bottom, -z
    add(x0, y0, z0, x0, y0 + 16, z0, x0 + (x1 - x0), y0, z0 + (z1 - z0)); // slope
    return s + "}\n";
}

// Six brushes closing the box from (x0, y0, z0) to (x1, y1, z1) with walls t thick.
inline std::string MapRoomBrushes(double x0, double y0, double z0, double x1, double y1, double z1,
                                  double t = 16)
{
    return MapBrushBox(x0 - t, y0 - t, z0 - t, x1 + t, y1 + t, z0, "test/floor") +
           MapBrushBox(x0 - t, y0 - t, z1, x1 + t, y1 + t, z1 + t, "test/ceiling") +
           MapBrushBox(x0 - t, y0 - t, z0, x0, y1 + t, z1) +
           MapBrushBox(x1, y0 - t, z0, x1 + t, y1 + t, z1) +
           MapBrushBox(x0, y0 - t, z0, x1, y0, z1) + MapBrushBox(x0, y1, z0, x1, y1 + t, z1);
}

// One entity block: keys given as "key", "value" pairs in one text, then its brushes.
inline std::string MapEntityText(const std::string& keys, const std::string& brushes = "")
{
    return "{\n" + keys + brushes + "}\n";
}

inline std::string MapKey(const char* key, const std::string& value)
{
    return std::string("\"") + key + "\" \"" + value + "\"\n";
}

// The room: 512 x 512 x 256 inside, one light above the middle, a creature on the floor.
inline std::string MapFixtureRoom(const std::string& worldExtra = "",
                                  const std::string& entitiesExtra = "")
{
    return MapEntityText(MapKey("classname", "worldspawn") + MapKey("_ambient", "16"),
                         MapRoomBrushes(0, 0, 0, 512, 512, 256) + worldExtra) +
           MapEntityText(MapKey("classname", "Light") + MapKey("origin", "256 256 200") +
                         MapKey("light", "600") + MapKey("_color", "1 1 1")) +
           MapEntityText(MapKey("classname", "KivKiv") + MapKey("origin", "64 64 32")) +
           entitiesExtra;
}

// The room with a step 24 high over its far half (x from 256 to 512).
inline std::string MapFixtureStep()
{
    return MapFixtureRoom(MapBrushBox(256, 0, 0, 512, 512, 24, "test/step"));
}

// The room with a ramp rising from x = 128 to 128 units high at x = 384.
inline std::string MapFixtureSlope()
{
    return MapFixtureRoom(MapBrushWedge(128, 128, 0, 384, 384, 128));
}

// The room with two brush models: a platform (*1) and a door of two touching brushes (*2).
inline std::string MapFixtureBrushModels()
{
    return MapFixtureRoom(
        "", MapEntityText(MapKey("classname", "Platform") + MapKey("ID", "lift"),
                          MapBrushBox(192, 192, 64, 320, 320, 80, "test/lift")) +
                MapEntityText(MapKey("classname", "Doodad") + MapKey("ID", "door"),
                              MapBrushBox(400, 100, 0, 416, 164, 96, "test/door") +
                                  MapBrushBox(400, 164, 0, 416, 228, 96, "test/door")));
}
