/*
 * Reads a tune written as JSON into a Score, whose tracks hold notes timed in ticks, and writes a
 * Score out as a MIDI file. ParseScore works through tempo, tracks, patterns, sections and
 * arrangement in that order, because each later stage looks up names gathered earlier. A pattern's
 * text is parsed when a section first uses it on a given track, and the arrangement then copies
 * its notes to their final ticks. WriteMidi repeats the finished loop, adds a partial extra pass
 * and turns absolute ticks into the delta times MIDI stores.
 */
#include "music_score.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

namespace jf::music {
namespace {

// Channels count from 0 here, so this is the one General MIDI calls channel 10.
constexpr int kDrumChannel = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One note of a pattern before it is placed in the tune: full length, no gate applied yet.
struct PatternNote {
    // Counted from the pattern's own start; ParseScore adds the offsets of the section and of the
    // repeat.
    std::int64_t tick = 0;
    std::int64_t length = 0;
    int key = 0;
    int velocity = 0;
};

// The length is where the last token ends, rests included, so it may lie beyond the last note. It
// is also the distance at which ParseScore repeats the pattern.
struct Pattern {
    std::size_t track = 0;
    std::int64_t length = 0;
    std::vector<PatternNote> notes;
};

// Track defaults needed only while parsing: the velocity of notes that name none, and the share of
// its written length for which a melodic note sounds.
struct TrackStyle {
    int velocity = 90;
    double gate = 0.9;
};

// The numbers follow the General MIDI percussion map, where a key picks an instrument rather than
// a pitch.
const std::map<std::string, int>& DrumKeys() {
    static const std::map<std::string, int> keys = {
        {"kick", 36}, {"kick2", 35}, {"rim", 37},   {"snare", 38}, {"clap", 39},  {"snare2", 40},
        {"tomL", 45}, {"hat", 42},   {"phat", 44},  {"tomM", 47},  {"ohat", 46},  {"crash", 49},
        {"tomH", 50}, {"ride", 51},  {"tamb", 54},  {"splash", 55}, {"cowbell", 56}, {"shaker", 70}, {"woodH", 76}, {"woodL", 77}, {"triangle", 81},
    };
    return keys;
}

// Semitones above the root, which may pass the octave: add9 puts its last key 14 above.
const std::map<std::string, std::vector<int>>& ChordShapes() {
    static const std::map<std::string, std::vector<int>> shapes = {
        {"maj", {0, 4, 7}},      {"m", {0, 3, 7}},        {"dim", {0, 3, 6}},      {"aug", {0, 4, 8}},
        {"sus2", {0, 2, 7}},     {"sus4", {0, 5, 7}},     {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},
        {"dom7", {0, 4, 7, 10}}, {"maj7", {0, 4, 7, 11}}, {"m7", {0, 3, 7, 10}},   {"add9", {0, 4, 7, 14}},
        {"pow", {0, 7, 12}},
    };
    return shapes;
}

// Keys of one pitch item: a note (maybe a chord on it), a drum name or a key number.
std::vector<int> ParsePitch(const std::string& item, bool drums, const std::string& where) {
    // Tried before the drum and note names, so a key number such as n60 works on both kinds of
    // track. A lone "n" falls through and is judged as a name.
    if (item.size() > 1 && item[0] == 'n' && std::all_of(item.begin() + 1, item.end(), IsDigit)) {
        const int key = std::stoi(item.substr(1));
        if (key > 127) {
            throw ScoreError(where + ": key \"" + item + "\" is above 127");
        }
        return {key};
    }
    if (drums) {
        const auto found = DrumKeys().find(item);
        if (found == DrumKeys().end()) {
            throw ScoreError(where + ": \"" + item + "\" is no drum name (kick, snare, hat, ohat, crash, ...)");
        }
        return {found->second};
    }
    // Semitones above C, indexed from the letter A: A is 9, B is 11 and C is 0.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};
    if (item.empty() || item[0] < 'A' || item[0] > 'G') {
        throw ScoreError(where + ": \"" + item + "\" is no note name like C5 or F#4");
    }
    int semitone = kSemitone[item[0] - 'A'];
    std::size_t at = 1;
    if (at < item.size() && (item[at] == '#' || item[at] == 'b')) {
        semitone += item[at] == '#' ? 1 : -1;
        ++at;
    }
    int octave = 0;
    // Comparing at the very end of the text is allowed, so a bare "C" gets as far as the
    // missing-octave error.
    if (item.compare(at, 2, "-1") == 0) {
        octave = -1;
        at += 2;
    } else if (at < item.size() && IsDigit(item[at])) {
        // One digit is the whole octave and the rest names the chord, so "C46" is the chord "6" on
        // C4.
        octave = item[at] - '0';
        ++at;
    } else {
        throw ScoreError(where + ": note \"" + item + "\" needs an octave, like C5");
    }
    // Octave -1 starts at key 0, so C5 is 6 * 12 + 0 = 72 and F#4 is 5 * 12 + 6 = 66. A flat may
    // step below its octave: Cb4 is 59, the same key as B3.
    const int root = (octave + 1) * 12 + semitone;
    std::vector<int> keys;
    const std::string quality = item.substr(at);
    if (quality.empty()) {
        keys.push_back(root);
    } else {
        const auto shape = ChordShapes().find(quality);
        if (shape == ChordShapes().end()) {
            throw ScoreError(where + ": \"" + quality + "\" in \"" + item +
                             "\" is no chord (maj m dim aug sus2 sus4 6 m6 dom7 maj7 m7 add9 pow)");
        }
        for (const int interval : shape->second) {
            keys.push_back(root + interval);
        }
    }
    // The chord's upper keys need the check as much as the root: G9 is 127 and fits, but G9maj
    // would reach 134.
    for (const int key : keys) {
        if (key < 0 || key > 127) {
            throw ScoreError(where + ": \"" + item + "\" is outside the MIDI key range");
        }
    }
    return keys;
}

// Takes a plain number or one fraction, such as "1.5" or "1/3", and returns ticks. In "1/2/3" the
// second part is "2/3", which is not a complete number and is refused.
std::int64_t ParseBeats(const std::string& text, const std::string& where) {
    const std::size_t slash = text.find('/');
    auto number = [&](const std::string& part) {
        std::size_t used = 0;
        double value = 0;
        try {
            value = std::stod(part, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // Written as a negation so that NaN, which std::stod accepts, is refused together with
        // zero and negative values. Comparing the used count refuses trailing characters.
        if (part.empty() || used != part.size() || !(value > 0)) {
            throw ScoreError(where + ": \"" + text + "\" is no length in beats");
        }
        return value;
    };
    const double beats = slash == std::string::npos ? number(text) : number(text.substr(0, slash)) / number(text.substr(slash + 1));
    const double ticks = beats * kTicksPerBeat;
    // A fraction like 1/3 has no exact binary value, so its product may miss the whole tick by a
    // rounding error. The tolerance lets that through and the rounding below restores the exact
    // count.
    if (std::abs(ticks - std::round(ticks)) > 1e-6 || ticks < 1) {
        throw ScoreError(where + ": length \"" + text + "\" does not fall on a whole tick");
    }
    return std::llround(ticks);
}

std::string BeatText(std::int64_t ticks) {
    std::ostringstream text;
    text << static_cast<double>(ticks) / kTicksPerBeat;
    return text.str();
}

// A token is pitches joined by "+", then an optional ":length", then an optional "@velocity". A
// length stays in force for the tokens after it, while a velocity holds for its own token. "C4:1/2
// E4 ~" puts C4 at beat 0 for half a beat and E4 at beat 0.5 for one beat, since the hold adds
// another half, and the pattern lasts 1.5 beats.
Pattern ParsePattern(const std::string& notes, std::size_t track, bool drums, const TrackStyle& style, int beatsPerBar,
                     const std::string& where) {
    Pattern pattern;
    pattern.track = track;
    std::int64_t position = 0;
    std::int64_t lastLength = kTicksPerBeat;
    // The notes of the latest chord, which "~" lengthens. They are kept as indices because growing
    // pattern.notes may move its elements.
    std::vector<std::size_t> sounding;
    std::istringstream stream(notes);
    std::string token;
    while (stream >> token) {
        const std::string at = where + ": token \"" + token + "\" at beat " + BeatText(position);
        // A bar line takes no time and only checks the count so far. One at the very start passes,
        // since position 0 is a multiple of the bar.
        if (token == "|") {
            if (position % (static_cast<std::int64_t>(beatsPerBar) * kTicksPerBeat) != 0) {
                throw ScoreError(where + ": bar line at beat " + BeatText(position) + " is not at the end of a bar");
            }
            continue;
        }
        std::string head = token;
        int velocity = style.velocity;
        // The velocity is cut off before the length is looked for, so it must come last:
        // "C4@90:1/2" leaves "90:1/2" as the velocity and is refused.
        if (const std::size_t v = head.find('@'); v != std::string::npos) {
            const std::string text = head.substr(v + 1);
            // The digit and size tests stand before std::stoi, so it never sees text it could
            // throw on.
            if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit) || text.size() > 3 ||
                std::stoi(text) < 1 || std::stoi(text) > 127) {
                throw ScoreError(at + ": velocity must be 1 to 127");
            }
            velocity = std::stoi(text);
            head = head.substr(0, v);
        }
        if (const std::size_t c = head.find(':'); c != std::string::npos) {
            // Also set by rests and holds: after "r:2" a note without a length lasts two beats.
            lastLength = ParseBeats(head.substr(c + 1), at);
            head = head.substr(0, c);
        }
        if (head == "r") {
            // Forgetting the last chord here makes a "~" after a rest an error rather than a note
            // prolonged across the silence.
            sounding.clear();
        } else if (head == "~") {
            if (sounding.empty()) {
                throw ScoreError(at + ": nothing sounds to hold on");
            }
            // Every key of a chord is held: after "C4+E4:1", the token "~:1/2" makes both last 1.5
            // beats.
            for (const std::size_t i : sounding) {
                pattern.notes[i].length += lastLength;
            }
        } else {
            sounding.clear();
            std::size_t from = 0;
            // The bound includes head.size() so that an empty item is still parsed and refused.
            // "C4+" yields "C4" and then "", which ParsePitch rejects; a head without a trailing
            // "+" ends the loop at size + 1.
            while (from <= head.size()) {
                const std::size_t plus = std::min(head.find('+', from), head.size());
                for (const int key : ParsePitch(head.substr(from, plus - from), drums, at)) {
                    sounding.push_back(pattern.notes.size());
                    pattern.notes.push_back({position, lastLength, key, velocity});
                }
                from = plus + 1;
            }
        }
        position += lastLength;
    }
    // Guarantees a length above zero, which ParseScore relies on when it divides by the length and
    // steps through the section with it.
    if (position == 0) {
        throw ScoreError(where + ": field \"notes\" holds no note or rest");
    }
    pattern.length = position;
    return pattern;
}

// The range applies to values found in the JSON; the fallback is returned unchecked. A number
// written with a fraction, even 90.0, is not an integer to the JSON library and is refused.
int Integer(const nlohmann::json& object, const char* name, int fallback, int min, int max, const std::string& where) {
    if (!object.contains(name)) {
        return fallback;
    }
    const nlohmann::json& value = object.at(name);
    if (!value.is_number_integer() || value.get<int>() < min || value.get<int>() > max) {
        throw ScoreError(where + ": field \"" + name + "\" must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max));
    }
    return value.get<int>();
}

// A misspelt optional field would otherwise quietly leave its default in force. The object test
// also prepares for the callers' field lookups that follow.
void RejectUnknown(const nlohmann::json& object, std::initializer_list<const char*> known, const std::string& where) {
    if (!object.is_object()) {
        throw ScoreError(where + ": expected an object");
    }
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
            throw ScoreError(where + ": unknown field \"" + key + "\"");
        }
    }
}

// Returns a reference into the parsed document, so it is valid only while that document lives.
const nlohmann::json& Required(const nlohmann::json& object, const char* name, const std::string& where) {
    if (!object.contains(name)) {
        throw ScoreError(where + ": field \"" + name + "\" is missing");
    }
    return object.at(name);
}

}  // namespace

// Uses the rounded microseconds per beat that WriteMidi puts in the file, not the tempo from the
// JSON, so the result matches the MIDI timing.
double Score::LoopSeconds() const {
    return static_cast<double>(loopTicks) / kTicksPerBeat * microsPerBeat / 1e6;
}

Score ParseScore(std::string_view text, const std::string& file) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        throw ScoreError(file + ": not valid JSON: " + e.what());
    }
    RejectUnknown(json, {"tempo", "beatsPerBar", "tracks", "patterns", "sections", "arrangement"}, file);
    Score score;
    const nlohmann::json& tempo = Required(json, "tempo", file);
    if (!tempo.is_number() || tempo.get<double>() < 30 || tempo.get<double>() > 300) {
        throw ScoreError(file + ": field \"tempo\" must be 30 to 300 beats per minute");
    }
    // 120 beats per minute give 500000 microseconds. The slowest tempo, 30, gives 2000000, which
    // still fits the three bytes of the MIDI tempo event.
    score.microsPerBeat = static_cast<int>(std::lround(60e6 / tempo.get<double>()));
    score.beatsPerBar = Integer(json, "beatsPerBar", 4, 1, 16, file);

    // Tracks: melodic ones take channels in name order, skipping the drum channel.
    std::map<std::string, std::size_t> trackIndex;
    // Runs parallel to score.tracks: both grow by one per track, and the numbers in trackIndex
    // serve for both.
    std::vector<TrackStyle> styles;
    const nlohmann::json& tracks = Required(json, "tracks", file);
    if (!tracks.is_object() || tracks.empty()) {
        throw ScoreError(file + ": field \"tracks\" must be an object of tracks");
    }
    int nextChannel = 0;
    bool haveDrums = false;
    for (const auto& [name, setup] : tracks.items()) {
        const std::string where = file + ": track \"" + name + "\"";
        RejectUnknown(setup, {"program", "drums", "volume", "pan", "reverb", "chorus", "velocity", "gate"}, where);
        Track track;
        track.name = name;
        // Anything but a JSON true, such as 1 or "yes", leaves the track melodic, and then a
        // program is required.
        track.drums = setup.contains("drums") && setup.at("drums") == true;
        if (track.drums) {
            if (haveDrums) {
                throw ScoreError(where + ": a tune has one drum track");
            }
            if (setup.contains("program")) {
                throw ScoreError(where + ": a drum track has no \"program\"");
            }
            haveDrums = true;
            track.channel = kDrumChannel;
        } else {
            if (!setup.contains("program")) {
                throw ScoreError(where + ": field \"program\" is missing");
            }
            // Nine melodic tracks take channels 0 to 8 and the tenth gets 10, so at most 15 fit,
            // whether or not the tune has drums.
            if (nextChannel == kDrumChannel) {
                ++nextChannel;
            }
            if (nextChannel > 15) {
                throw ScoreError(where + ": more melodic tracks than MIDI channels");
            }
            track.channel = nextChannel++;
            track.program = Integer(setup, "program", 0, 0, 127, where);
        }
        // Track's own initial values serve as the fallbacks here, so an absent field leaves them
        // as they were.
        track.volume = Integer(setup, "volume", track.volume, 0, 127, where);
        track.pan = Integer(setup, "pan", track.pan, 0, 127, where);
        track.reverb = Integer(setup, "reverb", track.reverb, 0, 127, where);
        track.chorus = Integer(setup, "chorus", track.chorus, 0, 127, where);
        TrackStyle style;
        style.velocity = Integer(setup, "velocity", style.velocity, 1, 127, where);
        if (setup.contains("gate")) {
            if (!setup.at("gate").is_number() || setup.at("gate").get<double>() <= 0 || setup.at("gate").get<double>() > 1) {
                throw ScoreError(where + ": field \"gate\" must be a number above 0 and up to 1");
            }
            style.gate = setup.at("gate").get<double>();
        }
        // Taken before the push, so the size is the index this track is about to get.
        trackIndex[name] = score.tracks.size();
        score.tracks.push_back(track);
        styles.push_back(style);
    }

    // Patterns are read for the track they play on; a section may play one on another track.
    struct PatternSource {
        std::size_t track;
        std::string notes;
        std::string where;
    };
    // The notes stay as text because their meaning depends on the track: it decides between drum
    // and note names and supplies the default velocity.
    std::map<std::string, PatternSource> sources;
    const nlohmann::json& patternJson = Required(json, "patterns", file);
    if (!patternJson.is_object()) {
        throw ScoreError(file + ": field \"patterns\" must be an object of patterns");
    }
    for (const auto& [name, setup] : patternJson.items()) {
        const std::string where = file + ": pattern \"" + name + "\"";
        RejectUnknown(setup, {"track", "notes"}, where);
        const nlohmann::json& track = Required(setup, "track", where);
        const nlohmann::json& notes = Required(setup, "notes", where);
        if (!track.is_string() || !trackIndex.contains(track.get<std::string>())) {
            throw ScoreError(where + ": field \"track\" names no track of the score");
        }
        if (!notes.is_string()) {
            throw ScoreError(where + ": field \"notes\" must be a text");
        }
        sources[name] = {trackIndex.at(track.get<std::string>()), notes.get<std::string>(), where};
    }
    // Parsed patterns, one for each name and track in use. Sections keep pointers into this map,
    // which is sound because inserting into a std::map does not move its elements; a vector or a
    // hash map with inline storage would break them. It must outlive the sections.
    std::map<std::pair<std::string, std::size_t>, Pattern> patterns;
    auto pattern = [&](const std::string& name, std::size_t track) -> const Pattern& {
        const auto key = std::pair{name, track};
        if (!patterns.contains(key)) {
            const PatternSource& source = sources.at(name);
            // When a pattern is borrowed by another track, errors name that track too, since the
            // same text may be valid on one and not on the other.
            const std::string where =
                track == source.track ? source.where : source.where + " on track \"" + score.tracks[track].name + "\"";
            patterns[key] = ParsePattern(source.notes, track, score.tracks[track].drums, styles[track], score.beatsPerBar, where);
        }
        return patterns.at(key);
    };

    // One playing of a pattern in a section. The pattern belongs to the map above; the shift is in
    // semitones and is applied when the notes are placed, so uses with different shifts share one
    // parsed pattern.
    struct Use {
        const Pattern* pattern;
        int transpose;
    };
    std::map<std::string, std::vector<Use>> sections;
    const nlohmann::json& sectionJson = Required(json, "sections", file);
    if (!sectionJson.is_object()) {
        throw ScoreError(file + ": field \"sections\" must be an object of sections");
    }
    for (const auto& [name, uses] : sectionJson.items()) {
        const std::string where = file + ": section \"" + name + "\"";
        if (!uses.is_array() || uses.empty()) {
            throw ScoreError(where + ": expected a non-empty array of pattern names");
        }
        for (const nlohmann::json& use : uses) {
            if (!use.is_string()) {
                throw ScoreError(where + ": expected pattern names");
            }
            // "name", "name+5", "name@track", "name@track-2" or "name-2@track".
            std::string patternName = use.get<std::string>();
            int transpose = 0;
            // Takes the signed number out first, wherever it stands: "bassA-2@lead" and
            // "bassA@lead-2" both leave "bassA@lead" with -2. A "+" or "-" is thus always read as
            // a shift, so pattern and track names containing one cannot be used here.
            if (const std::size_t sign = patternName.find_first_of("+-"); sign != std::string::npos) {
                const std::size_t end = std::min(patternName.find('@', sign), patternName.size());
                const std::string amount = patternName.substr(sign + 1, end - sign - 1);
                // Two digits at most keep std::stoi in range; whether the shifted keys are
                // playable is checked when they are placed.
                if (amount.empty() || amount.size() > 2 || !std::all_of(amount.begin(), amount.end(), IsDigit)) {
                    throw ScoreError(where + ": \"" + use.get<std::string>() +
                                     "\" needs a transposition in semitones, like bassA+5");
                }
                transpose = std::stoi(amount) * (patternName[sign] == '-' ? -1 : 1);
                patternName.erase(sign, end - sign);
            }
            std::optional<std::size_t> onTrack;
            if (const std::size_t at = patternName.find('@'); at != std::string::npos) {
                const std::string trackName = patternName.substr(at + 1);
                if (!trackIndex.contains(trackName)) {
                    throw ScoreError(where + ": \"" + use.get<std::string>() + "\" names no track of the score");
                }
                onTrack = trackIndex.at(trackName);
                patternName = patternName.substr(0, at);
            }
            const auto found = sources.find(patternName);
            if (found == sources.end()) {
                throw ScoreError(where + ": \"" + patternName + "\" names no pattern of the score");
            }
            const std::size_t track = onTrack.value_or(found->second.track);
            // On a drum track a shifted key would be another instrument. A shift of zero is let
            // through.
            if (transpose != 0 && score.tracks[track].drums) {
                throw ScoreError(where + ": drum pattern \"" + patternName + "\" cannot be transposed");
            }
            sections[name].push_back({&pattern(patternName, track), transpose});
        }
    }

    const nlohmann::json& arrangement = Required(json, "arrangement", file);
    if (!arrangement.is_array() || arrangement.empty()) {
        throw ScoreError(file + ": field \"arrangement\" must be a non-empty array of section names");
    }
    const std::int64_t bar = static_cast<std::int64_t>(score.beatsPerBar) * kTicksPerBeat;
    std::int64_t cursor = 0;
    for (const nlohmann::json& entry : arrangement) {
        if (!entry.is_string() || !sections.contains(entry.get<std::string>())) {
            throw ScoreError(file + ": arrangement entry " + entry.dump() + " names no section of the score");
        }
        const std::string name = entry.get<std::string>();
        const std::vector<Use>& uses = sections.at(name);
        std::int64_t length = 0;
        // The longest pattern sets the section's length and shorter ones repeat to fill it. In a
        // section of 8 beats a pattern of 4 plays twice, while one of 3 is refused below.
        for (const Use& use : uses) {
            length = std::max(length, use.pattern->length);
        }
        if (length % bar != 0) {
            throw ScoreError(file + ": section \"" + name + "\" lasts " + BeatText(length) + " beats, not whole bars");
        }
        for (const Use& use : uses) {
            if (length % use.pattern->length != 0) {
                throw ScoreError(file + ": section \"" + name + "\": a pattern of " + BeatText(use.pattern->length) +
                                 " beats does not fill its " + BeatText(length) + " beats evenly");
            }
            Track& track = score.tracks[use.pattern->track];
            const TrackStyle& style = styles[use.pattern->track];
            for (std::int64_t offset = 0; offset < length; offset += use.pattern->length) {
                for (const PatternNote& n : use.pattern->notes) {
                    const int key = n.key + use.transpose;
                    // ParsePitch checked the written key, but the shift is only known here, so the
                    // sum has to be checked again.
                    if (key < 0 || key > 127) {
                        throw ScoreError(file + ": section \"" + name + "\" transposes a note outside the MIDI key range");
                    }
                    // A drum hit is released after a quarter of a beat at the latest and ignores
                    // the gate. A melodic note of one beat with gate 0.9 sounds for 0.9 beats, and
                    // at least one tick, so its release never shares the tick of its start. No
                    // note outlasts its written length, so none runs past the loop's end.
                    const std::int64_t sounding =
                        track.drums ? std::min<std::int64_t>(n.length, kTicksPerBeat / 4)
                                    : std::max<std::int64_t>(1, std::llround(static_cast<double>(n.length) * style.gate));
                    track.notes.push_back({cursor + offset + n.tick, sounding, key, n.velocity});
                }
            }
        }
        cursor += length;
    }
    score.loopTicks = cursor;
    // Notes arrive pattern by pattern, so two patterns on one track leave them out of order.
    // WriteMidi stops at the first note beyond the tail and depends on this sort; its stability
    // keeps notes of the same tick in the order they were placed.
    for (Track& track : score.tracks) {
        std::stable_sort(track.notes.begin(), track.notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
    }
    return score;
}

namespace {

// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// all but the last. Groups are collected lowest first and written backwards: 200 is 1 * 128 + 72
// and becomes 81 48 in hex. Ten bytes are enough for 64 bits.
void PutVarLength(std::vector<std::uint8_t>& out, std::uint64_t value) {
    std::uint8_t bytes[10];
    int count = 0;
    bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
    while ((value >>= 7) != 0) {
        bytes[count++] = static_cast<std::uint8_t>(0x80 | (value & 0x7F));
    }
    while (count > 0) {
        out.push_back(bytes[--count]);
    }
}

// Highest byte first, as MIDI files store numbers, unlike the little-endian WAV format.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

struct Event {
    std::int64_t tick;
    int order;  // at the same tick: set-up first, then releases, then new notes
    std::vector<std::uint8_t> bytes;
};

// Builds a complete track chunk from events in any order with absolute ticks. The body is put
// together separately because its size has to be written before it.
std::vector<std::uint8_t> TrackChunk(std::vector<Event> events, std::int64_t endTick) {
    // At an equal tick a release must come before a new note: when a key is struck again just as
    // its previous note ends, the opposite order would silence the new note at once.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
    std::vector<std::uint8_t> body;
    std::int64_t now = 0;
    for (const Event& e : events) {
        // MIDI stores the time since the previous event. The sort keeps this difference from going
        // negative, which the unsigned cast would turn into a huge delay.
        PutVarLength(body, static_cast<std::uint64_t>(e.tick - now));
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
        now = e.tick;
    }
    // The closing end-of-track event carries the remaining time, so trailing silence is part of
    // the track. An end before the last event counts as no wait.
    PutVarLength(body, static_cast<std::uint64_t>(std::max<std::int64_t>(0, endTick - now)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    PutU32(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Order 0 puts these events ahead of releases and notes at the same tick. The data is preceded by
// its size as a variable-length number.
Event Meta(std::int64_t tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
    Event e{tick, 0, {0xFF, type}};
    PutVarLength(e.bytes, data.size());
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

}  // namespace

// Writes the loop `passes` times in full, then once more the notes that start within its first
// tailTicks. The tail may be as long as the loop itself but no longer.
std::vector<std::uint8_t> WriteMidi(const Score& score, int passes, std::int64_t tailTicks) {
    if (passes < 1 || tailTicks < 0 || tailTicks > score.loopTicks) {
        throw ScoreError("a MIDI file plays the tune at least once, and less than once more");
    }
    std::int64_t endTick = score.loopTicks * passes + tailTicks;
    // The header's body is 6 bytes: format 1, meaning tracks played together, then the track count
    // and the ticks per beat. The count is one above the score's because tempo and metre get a
    // track of their own.
    std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    file.push_back(static_cast<std::uint8_t>((score.tracks.size() + 1) >> 8));
    file.push_back(static_cast<std::uint8_t>(score.tracks.size() + 1));
    file.push_back(static_cast<std::uint8_t>(kTicksPerBeat >> 8));
    file.push_back(static_cast<std::uint8_t>(kTicksPerBeat & 0xFF));

    const auto us = static_cast<std::uint32_t>(score.microsPerBeat);
    for (const Track& track : score.tracks) {
        for (const Note& n : track.notes) {
            // A note that starts in the tail is played to its end, so the file may have to last
            // longer. With a loop of 16 beats, 2 passes and a tail of 2, the end is beat 34; a
            // note at beat 1 lasting 3 beats moves it to 36, and the extra beat below makes it 37.
            if (n.tick < tailTicks) {
                endTick = std::max(endTick, score.loopTicks * passes + n.tick + n.length);
            }
        }
    }
    endTick += kTicksPerBeat;
    // Tempo as three bytes, highest first, then the time signature. Its denominator is stored as a
    // power of two, so 2 means quarter notes; 24 clocks per click and 8 thirty-second notes per
    // quarter are the usual values.
    const std::vector<Event> conductor = {
        Meta(0, 0x51, {static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>(us >> 8), static_cast<std::uint8_t>(us)}),
        Meta(0, 0x58, {static_cast<std::uint8_t>(score.beatsPerBar), 2, 24, 8}),
    };
    // The same endTick goes to every chunk, so all tracks finish together.
    const std::vector<std::uint8_t> first = TrackChunk(conductor, endTick);
    file.insert(file.end(), first.begin(), first.end());

    for (const Track& track : score.tracks) {
        const auto ch = static_cast<std::uint8_t>(track.channel);
        std::vector<Event> events;
        events.push_back(Meta(0, 0x03, std::vector<std::uint8_t>(track.name.begin(), track.name.end())));
        if (!track.drums) {
            events.push_back({0, 0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(track.program)}});
        }
        // Sent at tick 0 with order 0, so the mix is in place before a note at tick 0 sounds.
        for (const auto& [controller, value] : {std::pair{7, track.volume}, std::pair{10, track.pan},
                                                std::pair{91, track.reverb}, std::pair{93, track.chorus}}) {
            events.push_back({0, 0, {static_cast<std::uint8_t>(0xB0 | ch), static_cast<std::uint8_t>(controller),
                                     static_cast<std::uint8_t>(value)}});
        }
        // Runs one time more than `passes`; the last round is the tail. With 2 passes, rounds 0
        // and 1 are complete and round 2 stops at the first note starting at or after tailTicks.
        for (int pass = 0; pass <= passes; ++pass) {
            const std::int64_t shift = score.loopTicks * pass;
            for (const Note& n : track.notes) {
                if (pass == passes && n.tick >= tailTicks) {
                    break;
                }
                const auto key = static_cast<std::uint8_t>(n.key);
                events.push_back({shift + n.tick, 2, {static_cast<std::uint8_t>(0x90 | ch), key, static_cast<std::uint8_t>(n.velocity)}});
                // The release is queued right beside its start, often ahead of notes that begin
                // earlier; TrackChunk sorts them into place.
                events.push_back({shift + n.tick + n.length, 1, {static_cast<std::uint8_t>(0x80 | ch), key, 0}});
            }
        }
        const std::vector<std::uint8_t> chunk = TrackChunk(std::move(events), endTick);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

}  // namespace jf::music
