/*
 * Checks how a JSON score becomes tracks of notes timed in ticks, how long its loop lasts, and how
 * it is written out as a MIDI file. Small scores go in as text, and the parsed notes are compared
 * one by one with ticks, lengths, keys and velocities worked out by hand. For the MIDI side a
 * small reader turns the written bytes back into events with absolute ticks, so the test can look
 * at musical events instead of raw bytes. Bad scores must raise ScoreError with a message that
 * begins with the file name and the place.
 */
#include "music_score.hpp"

#include <gtest/gtest.h>

#include <map>

namespace jf::music {
namespace {

Score Parse(const std::string& text) { return ParseScore(nlohmann::json::parse(text), "tune.score.json"); }

// A one-track score around the given notes, for the pattern tests.
std::string OneTrack(const std::string& notes, const std::string& trackExtra = "") {
    // trackExtra lands directly behind the gate value, so it has to bring its own leading comma,
    // as in ,"colour":1. The pattern is the whole section and the section the whole arrangement,
    // so the loop is as long as the notes.
    return R"({"tempo":120,"tracks":{"lead":{"program":73,"gate":0.5)" + trackExtra +
           R"(}},"patterns":{"p":{"track":"lead","notes":")" + notes +
           R"("}},"sections":{"s":["p"]},"arrangement":["s"]})";
}

struct Expect {
    std::int64_t tick;
    std::int64_t length;
    int key;
    int velocity;
};

void ExpectNotes(const Track& track, const std::vector<Expect>& expected) {
    // ASSERT leaves this helper when the counts differ, so the loop below never indexes past the
    // shorter list; the calling test still goes on.
    ASSERT_EQ(track.notes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(track.notes[i].tick, expected[i].tick) << "note " << i;
        EXPECT_EQ(track.notes[i].length, expected[i].length) << "note " << i;
        EXPECT_EQ(track.notes[i].key, expected[i].key) << "note " << i;
        EXPECT_EQ(track.notes[i].velocity, expected[i].velocity) << "note " << i;
    }
}

TEST(ParseScore, ReadsNotesChordsRestsAndHeldNotesInTicks) {
    // A beat is 480 ticks and the gate of 0.5 sounds half of a step, so C4:1 gives 240 ticks. G4
    // names no length and takes over the 0.5 beats of E4, but its velocity falls back to 90. The
    // ~:3 lengthens the A minor chord to 4 beats, 1920 ticks, of which 960 sound. In the last bar
    // a step of 1/3 beat is 160 ticks, so the notes start at 3840, 4000 and 4160.
    const Score score = Parse(OneTrack("C4:1 E4:0.5@110 G4 r:2 | A3m:1 ~:3 | Bb4+D5:1/3 F#5 n100 r:3 |"));
    // Three bars of four beats; rests count towards the length.
    EXPECT_EQ(score.loopTicks, 12 * kTicksPerBeat);
    ASSERT_EQ(score.tracks.size(), 1u);
    EXPECT_EQ(score.tracks[0].program, 73);
    EXPECT_EQ(score.tracks[0].channel, 0);
    ExpectNotes(score.tracks[0], {{0, 240, 60, 90},
                                  {480, 120, 64, 110},
                                  {720, 120, 67, 90},
                                  {1920, 960, 57, 90},
                                  {1920, 960, 60, 90},
                                  {1920, 960, 64, 90},
                                  {3840, 80, 70, 90},
                                  {3840, 80, 74, 90},
                                  {4000, 80, 78, 90},
                                  {4160, 80, 100, 90}});
}

TEST(ParseScore, FillsSectionsWithRepeatsTransposesAndPlaysPatternsOnOtherTracks) {
    const Score score = Parse(R"({"tempo":100,"beatsPerBar":2,
        "tracks":{"a":{"program":1,"gate":1},"b":{"program":2,"gate":1,"velocity":50},"kit":{"drums":true}},
        "patterns":{"long":{"track":"a","notes":"C4:4"},"short":{"track":"a","notes":"D4:2"},
                    "beat":{"track":"kit","notes":"kick:1 hat:1"}},
        "sections":{"one":["long","short+12","short@b-2","beat"],"two":["short"]},
        "arrangement":["one","two","one"]})");
    // Section one lasts as long as its longest pattern, 4 beats, and section two lasts 2: 4 + 2 +
    // 4 = 10.
    EXPECT_EQ(score.loopTicks, 10 * kTicksPerBeat);
    const Track& a = score.tracks[0];
    const Track& b = score.tracks[1];
    const Track& kit = score.tracks[2];
    EXPECT_EQ(a.channel, 0);
    EXPECT_EQ(b.channel, 1);
    // Drums take channel 9 (counted from 0) instead of the next free one, 2.
    EXPECT_EQ(kit.channel, 9);
    EXPECT_TRUE(kit.drums);
    // In section one the 2-beat pattern runs twice beside the 4-beat one, at ticks 0 and 960,
    // raised from key 62 to 74. Section two begins at 1920 and plays it untransposed; the second
    // pass of section one begins at 2880.
    ExpectNotes(a, {{0, 1920, 60, 90}, {0, 960, 74, 90}, {960, 960, 74, 90}, {1920, 960, 62, 90},
                    {2880, 1920, 60, 90}, {2880, 960, 74, 90}, {3840, 960, 74, 90}});
    // The same D4, sent to track b and lowered by 2, becomes key 60 with that track's velocity of
    // 50.
    ExpectNotes(b, {{0, 960, 60, 50}, {960, 960, 60, 50}, {2880, 960, 60, 50}, {3840, 960, 60, 50}});
    // Two hits, played twice to fill 4 beats, in two passes of section one: 2 * 2 * 2 = 8.
    ASSERT_EQ(kit.notes.size(), 8u);
    EXPECT_EQ(kit.notes[0].key, 36);
    EXPECT_EQ(kit.notes[1].key, 42);
    EXPECT_EQ(kit.notes[1].tick, 480);
    EXPECT_EQ(kit.notes[0].length, kTicksPerBeat / 4) << "drum hits are short whatever their step";
}

TEST(ScoreLoopSeconds, TimesTheLoopAsTheMidiFileDoes) {
    const Score score = Parse(OneTrack("C4:8"));
    EXPECT_DOUBLE_EQ(score.LoopSeconds(), 4.0);
    nlohmann::json odd = nlohmann::json::parse(OneTrack("C4:8"));
    odd["tempo"] = 132;
    const Score oddScore = ParseScore(odd, "odd");
    // 60,000,000 / 132 is 454545.45, but a MIDI tempo holds whole microseconds. The loop length
    // must use the same 454545, or it would drift away from the file.
    EXPECT_EQ(oddScore.microsPerBeat, 454545);
    EXPECT_DOUBLE_EQ(oddScore.LoopSeconds(), 8 * 0.454545);
}

TEST(ParseScore, NamesTheFileThePlaceAndTheProblemOfBadInput) {
    struct Case {
        std::string json;
        std::string message;
    };
    const std::string base = "tune.score.json: pattern \"p\": ";
    // Beats in the messages count from 0, so the token after C4:1 stands at beat 1. None of these
    // scores sets beatsPerBar, and bars then have 4 beats: a bar line at beat 3 and a section of 3
    // beats are both refused.
    const std::vector<Case> cases = {
        {OneTrack("C4:1 D4:1 E4:1 | F4:1 |"), base + "bar line at beat 3 is not at the end of a bar"},
        {OneTrack("C4:1 H4:3"), base + "token \"H4:3\" at beat 1: \"H4\" is no note name"},
        {OneTrack("C4:1 C4xyz:3"), base + "token \"C4xyz:3\" at beat 1: \"xyz\" in \"C4xyz\" is no chord"},
        {OneTrack("C4:0"), base + "token \"C4:0\" at beat 0: \"0\" is no length in beats"},
        {OneTrack("C4:1@200 r:3"), base + "token \"C4:1@200\" at beat 0: velocity must be 1 to 127"},
        {OneTrack("~:1 C4:3"), base + "token \"~:1\" at beat 0: nothing sounds to hold on"},
        {OneTrack("C4:3"), "tune.score.json: section \"s\" lasts 3 beats, not whole bars"},
        {OneTrack("C4:4", ",\"colour\":1"), "tune.score.json: track \"lead\": unknown field \"colour\""},
        {R"({"tempo":120,"tracks":{"k":{"drums":true}},"patterns":{"p":{"track":"k","notes":"bongo:4"}},"sections":{"s":["p"]},"arrangement":["s"]})",
         base + "token \"bongo:4\" at beat 0: \"bongo\" is no drum name"},
        {R"({"tempo":120,"tracks":{"k":{"drums":true}},"patterns":{"p":{"track":"k","notes":"kick:4"}},"sections":{"s":["p+2"]},"arrangement":["s"]})",
         "tune.score.json: section \"s\": drum pattern \"p\" cannot be transposed"},
        {R"({"tempo":120,"tracks":{"a":{"program":0}},"patterns":{"p":{"track":"a","notes":"C4:8"},"q":{"track":"a","notes":"C4:3"}},"sections":{"s":["p","q"]},"arrangement":["s"]})",
         "tune.score.json: section \"s\": a pattern of 3 beats does not fill its 8 beats evenly"},
        {R"({"tempo":120,"tracks":{"a":{"program":0}},"patterns":{"p":{"track":"b","notes":"C4:4"}},"sections":{"s":["p"]},"arrangement":["s"]})",
         base + "field \"track\" names no track of the score"},
        {R"({"tempo":120,"tracks":{"a":{"program":0}},"patterns":{"p":{"track":"a","notes":"C4:4"}},"sections":{"s":["p@x"]},"arrangement":["s"]})",
         "tune.score.json: section \"s\": \"p@x\" names no track of the score"},
        {R"({"tempo":120,"tracks":{"a":{"program":0}},"patterns":{"p":{"track":"a","notes":"C4:4"}},"sections":{"s":["p"]},"arrangement":["t"]})",
         "tune.score.json: arrangement entry \"t\" names no section of the score"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.json);
            // Reached when Parse returns instead of throwing; ADD_FAILURE lets the remaining cases
            // run.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const ScoreError& e) {
            // rfind from position 0 can match only at the very start, so this is a prefix test:
            // the message may go on after the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

// The events of a MIDI file, read back the simple way (no running status is ever written).
struct MidiEvent {
    // Counted from the start of the track, not from the previous event as in the file.
    std::int64_t tick;
    int status;
    // For a meta event (status 0xFF) this holds the meta type, and data2 is 0.
    int data1;
    int data2;
};

struct MidiFile {
    int format = 0;
    int division = 0;
    std::vector<std::vector<MidiEvent>> tracks;
    // The payload of the first meta event of each type, over all tracks in file order.
    std::map<int, std::vector<std::uint8_t>> firstMeta;
};

// Reads the 14-byte header, then the tracks one after another. MIDI numbers are big-endian, and
// at() throws std::out_of_range when a read runs past the end of the file.
MidiFile ReadMidi(const std::vector<std::uint8_t>& b) {
    MidiFile midi;
    auto u16 = [&](std::size_t at) { return b.at(at) << 8 | b.at(at + 1); };
    auto u32 = [&](std::size_t at) { return static_cast<std::size_t>(u16(at)) << 16 | static_cast<std::size_t>(u16(at + 2)); };
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "MThd");
    midi.format = u16(8);
    const int count = u16(10);
    midi.division = u16(12);
    std::size_t at = 14;
    for (int t = 0; t < count; ++t) {
        EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at) + 4), "MTrk");
        // The stored length leaves out the 8 bytes of chunk name and length themselves.
        const std::size_t end = at + 8 + u32(at + 4);
        at += 8;
        std::vector<MidiEvent> events;
        std::int64_t tick = 0;
        while (at < end) {
            // A delta time has 7 bits per byte, highest first, with the top bit set on all but the
            // last byte: 0x87 0x40 gives 7 * 128 + 64 = 960.
            std::int64_t delta = 0;
            while (b.at(at) & 0x80) delta = delta << 7 | (b.at(at++) & 0x7F);
            delta = delta << 7 | b.at(at++);
            tick += delta;
            const int status = b.at(at++);
            if (status == 0xFF) {
                const int type = b.at(at++);
                // Read as a single byte, which holds for payloads of up to 127 bytes.
                const int length = b.at(at++);
                if (!midi.firstMeta.contains(type)) {
                    midi.firstMeta[type] = std::vector<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(at),
                                                                     b.begin() + static_cast<std::ptrdiff_t>(at) + length);
                }
                at += static_cast<std::size_t>(length);
                events.push_back({tick, 0xFF, type, 0});
            } else if ((status & 0xF0) == 0xC0) {
                // A program change carries one data byte, while the channel messages handled below
                // carry two.
                events.push_back({tick, status, b.at(at++), 0});
            } else {
                events.push_back({tick, status, b.at(at), b.at(at + 1)});
                at += 2;
            }
        }
        midi.tracks.push_back(events);
    }
    return midi;
}

TEST(WriteMidi, WritesATempoTrackAndOneTrackPerInstrumentForEveryPass) {
    const Score score = Parse(R"({"tempo":150,
        "tracks":{"bass":{"program":33,"volume":90,"gate":1},"kit":{"drums":true}},
        "patterns":{"b":{"track":"bass","notes":"E2:2 E2:2"},"d":{"track":"kit","notes":"kick:4"}},
        "sections":{"s":["b","d"]},"arrangement":["s"]})");
    const MidiFile midi = ReadMidi(WriteMidi(score, 2));
    EXPECT_EQ(midi.format, 1);
    EXPECT_EQ(midi.division, kTicksPerBeat);
    ASSERT_EQ(midi.tracks.size(), 3u);
    EXPECT_EQ(midi.firstMeta.at(0x51), (std::vector<std::uint8_t>{0x06, 0x1A, 0x80}));  // 400000 us per beat

    // With gate 1 the first E2 ends at 960, just where the second starts on the same key. A
    // release written after the new note-on would silence the new note.
    std::vector<MidiEvent> notes;
    for (const MidiEvent& e : midi.tracks[1]) {
        if ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) notes.push_back(e);
        if (e.status == 0xC0) {
            EXPECT_EQ(e.data1, 33);
            EXPECT_EQ(e.tick, 0);
        }
        if (e.status == 0xB0 && e.data1 == 7) {
            EXPECT_EQ(e.data2, 90);
        }
    }
    // Two notes per pass, and where one ends the next begins: the release comes first.
    const std::vector<std::pair<std::int64_t, int>> expected = {
        {0, 0x90}, {960, 0x80}, {960, 0x90}, {1920, 0x80}, {1920, 0x90}, {2880, 0x80}, {2880, 0x90}, {3840, 0x80}};
    ASSERT_EQ(notes.size(), expected.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].tick, expected[i].first) << i;
        EXPECT_EQ(notes[i].status, expected[i].second) << i;
        EXPECT_EQ(notes[i].data1, 40) << i;
    }
    for (const MidiEvent& e : midi.tracks[2]) {
        if ((e.status & 0xF0) == 0x90 || (e.status & 0xF0) == 0x80) {
            EXPECT_EQ(e.status & 0x0F, 9) << "drums play on channel 10";
        }
        EXPECT_NE(e.status & 0xF0, 0xC0) << "the drum channel gets no program";
    }
    // The tempo track's last event must sit at 2 * 1920 + 480 = 4320.
    EXPECT_EQ(midi.tracks[0].back().tick, 2 * 1920 + kTicksPerBeat) << "the file ends a beat after the last pass";
}

}  // namespace
}  // namespace jf::music
