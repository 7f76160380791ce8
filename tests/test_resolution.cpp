// Resolution: the combo tests, the column battles, and whole rounds run
// through the match step.
#include "match_fixture.h"

#include <array>

namespace {

// Numbers cards from 1, so an empty slot can be 0. Suits 0 to 3 with ranks 0 (ace) to 12 (king)
// fill 1 to 52: Card(2, 1) is 2 * 13 + 1 + 1 = 28. The tests write the jokers directly as 53 and
// 54.
int8_t Card(int suit, int rank) { return static_cast<int8_t>(suit * 13 + rank + 1); }

struct ComboCase {
    std::array<int8_t, 5> row;
    int best;   // strongest combo the row forms, 0 none
};

// Asks CheckCombo about each kind from the strongest down and returns the first hit, so a straight
// flush is not reported as the plain flush it also is. This relies on the COMBO_ values rising
// with strength and staying above 0, which means none here.
int Best(const std::array<int8_t, 5> &row) {
    for (int kind = COMBO_STRAIGHT_FLUSH; kind >= COMBO_FLUSH; --kind)
        if (CheckCombo(kind, row.data())) return kind;
    return 0;
}

}  // namespace

TEST(CheckCombo, Kinds) {
    // The rows in plain numbers decode through Card: in the third, 10 to 13 are ten to king of
    // suit 0 and 14 is the ace of suit 1, so it is a straight but no flush. An ace may stand below
    // the two or above the king, but a run may not pass through it. The position of the odd card
    // or of the pair must not matter, hence the mirrored rows.
    const ComboCase cases[] = {
        {{14, 23, 24, 25, 26}, COMBO_STRAIGHT_FLUSH},     // ten to ace of suit 1
        {{27, 28, 29, 30, 31}, COMBO_STRAIGHT_FLUSH},     // ace to five of suit 2
        {{10, 11, 12, 13, 14}, COMBO_STRAIGHT},           // ace of another suit
        {{12, 13, 1, 2, 3}, COMBO_FLUSH},                 // queen-king-ace-two-three: no straight
        {{Card(0, 11), Card(1, 12), Card(2, 0), Card(3, 1), Card(0, 2)}, 0},
        {{Card(0, 0), Card(1, 0), Card(2, 0), Card(3, 0), Card(0, 5)}, COMBO_FOUR},
        {{Card(0, 5), Card(1, 0), Card(2, 0), Card(3, 0), Card(0, 0)}, COMBO_FOUR},
        {{Card(0, 3), Card(1, 3), Card(2, 3), Card(3, 9), Card(0, 9)}, COMBO_FULL_HOUSE},
        {{Card(0, 3), Card(1, 3), Card(2, 9), Card(3, 9), Card(0, 9)}, COMBO_FULL_HOUSE},
        {{Card(0, 3), Card(1, 3), Card(2, 4), Card(3, 9), Card(0, 9)}, 0},   // two pairs
        {{Card(0, 3), Card(1, 3), Card(2, 3), Card(3, 4), Card(0, 9)}, 0},   // three of a kind
        {{Card(3, 1), Card(3, 5), Card(3, 7), Card(3, 9), Card(3, 12)}, COMBO_FLUSH},
        {{Card(0, 8), Card(1, 9), Card(2, 10), Card(3, 11), Card(0, 12)}, COMBO_STRAIGHT},
        {{Card(0, 0), Card(1, 1), Card(2, 2), Card(3, 3), Card(0, 4)}, COMBO_STRAIGHT},
        {{Card(0, 1), Card(1, 2), Card(2, 3), Card(3, 4), Card(0, 6)}, 0},
    };
    for (const ComboCase &c : cases)
        EXPECT_EQ(Best(c.row), c.best) << int(c.row[0]) << " " << int(c.row[1]) << " "
                                       << int(c.row[2]) << " " << int(c.row[3]) << " "
                                       << int(c.row[4]);
}

// A nonzero verdict belongs to the side whose card beats the one across; a tie gives both sides
// 10. Cues ending in 2 are those where the computer's card wins.
struct ColumnCase {
    const char *name;
    int8_t player, computer;
    int8_t verdict0, verdict1;
    const char *cue;
};

TEST_F(MatchTable, ResolveColumnVerdictsAndCues) {
    // Neighbouring suits settle a column whatever the ranks: suit 0 beats suit 1, and suit 3 wraps
    // round to beat suit 0, so a two of suit 3 beats a king of suit 0. Equal suits and suits two
    // apart compare ranks, with the ace above the king. A joker wins except against a two, or ties
    // with another joker.
    const ColumnCase cases[] = {
        {"joker against a two", 53, Card(2, 1), 0, 15, "j_down2"},
        {"two against the joker", Card(1, 1), 54, 15, 0, "j_down"},
        {"joker against a king", 54, Card(3, 12), 10, 0, "p_down"},
        {"king against a joker", Card(0, 12), 53, 0, 10, "p_down2"},
        {"joker against joker", 53, 54, 10, 10, "down"},
        {"suit 3 over suit 0", Card(3, 1), Card(0, 0), 14, 0, "t_down"},
        {"suit 0 under suit 3", Card(0, 12), Card(3, 2), 0, 14, "t_down2"},
        {"suit 0 over suit 1", Card(0, 1), Card(1, 0), 11, 0, "t_down"},
        {"suits two apart: the ace", Card(0, 0), Card(2, 12), 10, 0, "p_down"},
        {"suits two apart: the rank", Card(0, 4), Card(2, 9), 0, 10, "p_down2"},
        {"same suit: ace over king", Card(1, 0), Card(1, 12), 10, 0, "p_down"},
        {"two aces two suits apart", Card(1, 0), Card(3, 0), 10, 10, "down"},
        {"equal ranks, suits two apart", Card(0, 6), Card(2, 6), 10, 10, "down"},
    };
    for (const ColumnCase &c : cases) {
        Rows[0][2] = c.player;
        Rows[1][2] = c.computer;
        // Rows share cues such as t_down, so the cue state and the call log are reset before each
        // column; otherwise a sound from an earlier row could satisfy the search below.
        LastCue = 0;
        TestClearCalls();
        ResolveColumn(2);
        EXPECT_EQ(Counts[0], c.verdict0) << c.name;
        EXPECT_EQ(Counts[1], c.verdict1) << c.name;
        // The timer value goes with the column: 72 for column 2, while column 0 leaves it at 24 in
        // the eight-frame test below.
        EXPECT_EQ(SceneTimer, 72) << c.name;
        bool heard = false;
        for (const std::string &call : TestCalls()) {
            // Each logged call is a JSON array with the call's name first and its argument next.
            // One match anywhere in the log is enough, so other calls do not disturb the check.
            const json::Value v = json::Parse(call);
            heard |= v[0].s == "se_load" && v[1].s == Sound(c.cue);
        }
        EXPECT_TRUE(heard) << c.name << ": expected " << c.cue;
    }
}

// Runs the match from phase 2 to the start of the next deal, noting the
// sounds and a few states on the way.
struct RoundLog {
    std::vector<std::pair<int, std::string>> sounds;   // frame from phase 2, file
    int phase5Frame = 0;                               // first frame of phase 5
    std::array<int8_t, 5> rows0{}, rows1{};            // at the final count
};

// Steps until the phase returns to 0, or for 1999 frames at most so that a stuck match cannot hang
// the test. The step must return the sounds of its frame. Lay has to come first, since a match
// already in phase 0 runs no frames.
template <typename Step>
static RoundLog PlayRound(Step step) {
    RoundLog log;
    for (int f = 1; f < 2000 && MatchPhase != 0; ++f) {
        const int before = MatchPhase;
        for (const std::string &s : step()) log.sounds.push_back({f, s});
        // The step that moves the phase to 5 is still a frame of phase 4, so phase 5 first runs at
        // f + 1. The rows are copied here because they are cleared by the end of the round. Rounds
        // decided by a combo pass through this change too.
        if (before == 4 && MatchPhase == 5) {
            log.phase5Frame = f + 1;
            std::copy(Rows[0], Rows[0] + 5, log.rows0.begin());
            std::copy(Rows[1], Rows[1] + 5, log.rows1.begin());
        }
    }
    return log;
}

class RoundTest : public MatchTable {
public:
    // Starts a round at the reveal with chosen rows, skipping the deal and the laying of cards.
    // Hands, deck and result counters are left as they are.
    void Lay(std::array<int8_t, 5> player, std::array<int8_t, 5> computer) {
        std::copy(player.begin(), player.end(), Rows[0]);
        std::copy(computer.begin(), computer.end(), Rows[1]);
        MatchPhase = 2;
        SceneTimer = 0;
    }
};

TEST_F(RoundTest, WholeRoundWithoutCombos) {
    // Column by column: suit 0 beats suit 1, two kings tie, the two beats the joker, two sevens
    // tie, and the queen beats the two of its own suit. Ties remove both cards, leaving one card
    // against two, a loss.
    Lay({1, 26, 53, 33, 41}, {18, 52, 2, 7, 51});
    const RoundLog log = PlayRound([this] { return Frame(); });

    std::vector<std::string> files;
    for (auto &s : log.sounds) files.push_back(s.second);
    const std::vector<std::string> expected = {
        Sound("open"),   Sound("open"), Sound("open"),    Sound("open"), Sound("open"),
        Sound("t_down"), Sound("down"), Sound("j_down2"), Sound("down"), Sound("p_down2"),
        Sound("lose")};
    EXPECT_EQ(files, expected);
    // Reveal cues at t 0, 8, 16, 24, 32; phase 3 lasts one frame; the first
    // column is fought at frame 83 and each takes 25.
    const int expectedFrames[] = {1, 9, 17, 25, 33, 83, 108, 133, 158, 183};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(log.sounds[i].first, expectedFrames[i]) << i;
    // The lose cue sounds in the 16th frame of phase 5.
    EXPECT_EQ(log.sounds[10].first, log.phase5Frame + 15);

    EXPECT_EQ(log.rows0, (std::array<int8_t, 5>{1, 0, 0, 0, 0}));
    EXPECT_EQ(log.rows1, (std::array<int8_t, 5>{0, 0, 2, 0, 51}));
    EXPECT_EQ(MatchResults[1], 1);
    EXPECT_EQ(TotalResults[1], 1);
    EXPECT_EQ(MatchResults[0] + MatchResults[2] + TotalResults[0] + TotalResults[2], 0);
    // The round is over here, so even the ace that survived the count is gone from the table.
    for (int8_t c : Rows[0]) EXPECT_EQ(c, 0);
}

TEST_F(RoundTest, BeatenCardLeavesEightFramesAfterItsBattle) {
    Lay({1, 26, 53, 33, 41}, {18, 52, 2, 7, 51});
    while (!(MatchPhase == 4 && SceneTimer == 24)) Frame();   // column 0 just fought
    // Timers 23 down to 17: the beaten 18 still lies on the table. The eighth frame brings 24 - 8
    // = 16 and removes it, while the winning ace stays.
    for (int i = 0; i < 7; ++i) {
        Frame();
        EXPECT_EQ(Rows[1][0], 18) << "frame " << i;
    }
    Frame();    // t 16
    EXPECT_EQ(SceneTimer, 16);
    EXPECT_EQ(Rows[1][0], 0);
    EXPECT_EQ(Rows[0][0], 1);
}

// The recorded index follows the player's combo, win or lose: 0 for a flush, 4 for a straight
// flush. With -1 no index matches, so every record must stay 0, as when only the computer has a
// combo.
struct ShowdownCase {
    const char *name;
    std::array<int8_t, 5> player, computer;
    int result;                       // 0 won, 1 lost, 2 drawn
    int8_t left0, left1;
    int recorded;                     // ComboRecord index grown, -1 none
    std::vector<std::string> stings;  // combo cues, in order
};

TEST_F(RoundTest, ShowdownsSweepAndRecord) {
    // Several rows would end differently if the columns were fought. In the first, suit 0 would
    // beat suit 1 five times, yet equal combos draw with all ten cards left. In the last, the
    // player's ace would win its column, but the sweep takes it as well.
    const ShowdownCase cases[] = {
        {"both flush",
         {Card(0, 1), Card(0, 3), Card(0, 5), Card(0, 7), Card(0, 9)},
         {Card(1, 1), Card(1, 3), Card(1, 5), Card(1, 7), Card(1, 9)},
         2, 5, 5, 0,
         {Sound("kin"), Sound("kin"), Sound("kin"), Sound("kin"), Sound("kiran")}},
        {"flush against full house",
         {Card(2, 1), Card(2, 3), Card(2, 5), Card(2, 7), Card(2, 9)},
         {Card(0, 4), Card(1, 4), Card(3, 4), Card(0, 8), Card(1, 8)},
         1, 0, 5, 0,
         {Sound("shu"), Sound("kiran"), Sound("kishun")}},
        {"straight flush against flush",
         {Card(3, 4), Card(3, 5), Card(3, 6), Card(3, 7), Card(3, 8)},
         {Card(1, 0), Card(1, 2), Card(1, 4), Card(1, 10), Card(1, 12)},
         0, 5, 0, 4,
         {Sound("kin"), Sound("kiran"), Sound("kishun")}},
        // The joker spoils the player's four, so the columns are fought:
        // the computer's ace takes the first, the player's tens the next
        // three (same suits, higher rank), the joker the last.
        {"four of a kind with a joker against nothing",
         {Card(0, 9), Card(1, 9), Card(2, 9), Card(3, 9), 53},
         {Card(0, 0), Card(1, 2), Card(2, 4), Card(3, 6), Card(0, 8)},
         0, 4, 1, -1,
         {}},
        {"computer's four of a kind",
         {Card(0, 0), Card(1, 2), Card(2, 4), Card(3, 6), Card(0, 8)},
         {Card(0, 9), Card(1, 9), Card(2, 9), Card(3, 9), Card(1, 5)},
         1, 0, 5, -1,
         {Sound("shu"), Sound("kiran"), Sound("kin")}},
    };
    for (const ShowdownCase &c : cases) {
        // The fixture is set up once per test, not once per case. Repeating it here gives each
        // round fresh counters, which the checks for exactly 1 depend on.
        SetUp();
        Lay(c.player, c.computer);
        const RoundLog log = PlayRound([this] { return Frame(); });
        std::vector<std::string> stings;
        for (auto &s : log.sounds)
            if (s.second == Sound("kin") || s.second == Sound("kiran") || s.second == Sound("shu") ||
                s.second == Sound("kishun"))
                stings.push_back(s.second);
        EXPECT_EQ(stings, c.stings) << c.name;
        int cardsLeft0 = 0, cardsLeft1 = 0;
        for (int8_t x : log.rows0) cardsLeft0 += x != 0;
        for (int8_t x : log.rows1) cardsLeft1 += x != 0;
        EXPECT_EQ(cardsLeft0, c.left0) << c.name;
        EXPECT_EQ(cardsLeft1, c.left1) << c.name;
        for (int k = 0; k < 3; ++k) EXPECT_EQ(MatchResults[k], k == c.result ? 1 : 0) << c.name << " " << k;
        // The round ends with the cue of its result.
        static const char *const resultCue[3] = {"win", "lose", "draw"};
        // back() on an empty vector is undefined, so this has to stop the test rather than just
        // report.
        ASSERT_FALSE(log.sounds.empty()) << c.name;
        EXPECT_EQ(log.sounds.back().second, Sound(resultCue[c.result])) << c.name;
        for (int k = 0; k < 5; ++k) EXPECT_EQ(ComboRecord[k], k == c.recorded ? 1 : 0) << c.name << " " << k;
    }
}

// The losing row is swept in one step during phase 3: whole at timer 9, empty one frame later at
// 8, with the winner's row untouched.
TEST_F(RoundTest, SweepHappensAtTimerEight) {
    Lay({Card(2, 1), Card(2, 3), Card(2, 5), Card(2, 7), Card(2, 9)},
        {Card(0, 4), Card(1, 4), Card(3, 4), Card(0, 8), Card(1, 8)});
    while (!(MatchPhase == 3 && SceneTimer == 9)) Frame();
    EXPECT_EQ(Rows[0][0], Card(2, 1));
    Frame();
    EXPECT_EQ(SceneTimer, 8);
    for (int8_t c : Rows[0]) EXPECT_EQ(c, 0);
    for (int8_t c : Rows[1]) EXPECT_NE(c, 0);
}

// 32767 is the largest int16_t, so a record that is full must hold its value when counted again.
TEST(Records, StopAtTheLargestCount) {
    int16_t r = 32766;
    CountRecord(r);
    EXPECT_EQ(r, 32767);
    CountRecord(r);
    EXPECT_EQ(r, 32767);
}
