// A recorded route through a level: what a player does, as a small text file
// (tests/data/levels). Each line is
//   <ms> <key>...   the keys held, then let go; the line takes that many milliseconds of game
//                   time in all ("-": none held)
//   check <name>    where the one who plays it looks at what the route has done so far
// and "#" starts a comment. Keys: UP DOWN LEFT RIGHT A B C D E (E held: LEFT and RIGHT strafe). The
// route keeps its own clock: each line ends when the game time played reaches the sum of the lines
// so far, whatever the frame's length, so one file plays at any frame rate; a line holds its keys
// for at least one frame and lets them go for one. There is nothing else: a player has only the
// keys, so a line that would put a creature somewhere is garbled.
//
// No test framework here: the level tests and the benchmarks that play a level both read routes.
#pragma once
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// The keys of the game's default settings, as the input device names them.
#define TKEY_UP 0xC8
#define TKEY_DOWN 0xD0
#define TKEY_LEFT 0xCB
#define TKEY_RIGHT 0xCD
#define TKEY_A 0x2C // Z
#define TKEY_B 0x2D // X
#define TKEY_C 0x1E // A
#define TKEY_D 0x1F // S
#define TKEY_E 0x2E // C

class Route
{
public:
    // The route of a file's text (empty: a route with no lines).
    explicit Route(const std::string& text)
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
        {
            line = line.substr(0, line.find('#'));
            if (line.find_first_not_of(" \t") != std::string::npos) m_lines.push_back(line);
        }
    }
    bool Empty() const { return m_lines.empty(); }
    // The names of its checks, in their order.
    std::vector<std::string> Checks() const
    {
        std::vector<std::string> checks;
        for (const std::string& line : m_lines)
        {
            std::istringstream in(line);
            std::string word, name;
            if (in >> word >> name && word == "check") checks.push_back(name);
        }
        return checks;
    }
    // Plays the lines up to the check of that name, past any other (nullptr: to the end); false
    // when a line is garbled (Garbled() gives it) or the route ends before the check. frame runs
    // one frame with the keys held and gives its length in ms. lineDone, when given, hears each
    // key line once it is played, with the route's game time.
    bool RunTo(const char* check, const std::function<double(const std::vector<int>&)>& frame,
               const std::function<void(const std::string&, double)>& lineDone = nullptr)
    {
        for (; m_at < m_lines.size(); ++m_at)
        {
            std::istringstream in(m_lines[m_at]);
            std::string word;
            in >> word;
            if (word == "check")
            {
                in >> word;
                if (!check || word != check) continue; // a check this player does not look at
                ++m_at;
                return true;
            }
            char* end = nullptr;
            long ms = strtol(word.c_str(), &end, 10);
            if (!end || *end || ms <= 0) return Garble();
            std::vector<int> keys;
            while (in >> word)
            {
                int key = Key(word);
                if (key < 0) return Garble();
                if (key > 0) keys.push_back(key);
            }
            m_due += ms;
            double last = 0;
            do
            {
                last = frame(keys);
                m_played += last;
            } while (m_played + last < m_due);
            m_closing = Closes(check);
            m_played += frame({}); // let go
            m_closing = false;
            if (lineDone) lineDone(m_lines[m_at], m_played);
        }
        return !check;
    }
    // The line that stopped RunTo, when one was garbled.
    const std::string& Garbled() const { return m_garbled; }
    // In RunTo's frame: the last frame before the check it plays to, which its player looks at.
    bool Closing() const { return m_closing; }

private:
    static int Key(const std::string& name)
    {
        const std::pair<const char*, int> keys[] = {{"UP", TKEY_UP},     {"DOWN", TKEY_DOWN},
                                                    {"LEFT", TKEY_LEFT}, {"RIGHT", TKEY_RIGHT},
                                                    {"A", TKEY_A},       {"B", TKEY_B},
                                                    {"C", TKEY_C},       {"D", TKEY_D},
                                                    {"E", TKEY_E},       {"-", 0}};
        for (const auto& [n, k] : keys)
            if (name == n) return k;
        return -1;
    }
    // The lines after the current one reach the check (nullptr: the end) before another key line.
    bool Closes(const char* check) const
    {
        for (size_t i = m_at + 1; i < m_lines.size(); ++i)
        {
            std::istringstream in(m_lines[i]);
            std::string word, name;
            if (!(in >> word) || word != "check") return false;
            if (check && in >> name && name == check) return true;
        }
        return !check;
    }
    bool Garble()
    {
        m_garbled = m_lines[m_at];
        return false;
    }

    std::vector<std::string> m_lines;
    std::string m_garbled;
    size_t m_at = 0;
    double m_due = 0;    // ms the lines so far take
    double m_played = 0; // ms of game time played since the route began
    bool m_closing = false;
};
