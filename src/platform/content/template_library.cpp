/*
 * Turns names into parsed templates: a JSON prefab or a Tiled level map is read on first use, and
 * the outcome, good or bad, is remembered under its name. Parsing is recursive, because the parser
 * calls back into FindTemplate for names a file mentions, and that may start another parse through
 * Get on the same thread. A stack of frames collects what the innermost parse learns about broken
 * templates and levels; this is stored with its entry, so problems can later be traced to the
 * files that cause them. Scenes go through the same parser but are not remembered. One recursive
 * mutex guards the entries and frames.
 */
#include "platform/content/template_library.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <set>

#include "platform/content/json_file.hpp"
#include "platform/content/tiled_map.hpp"
#include "platform/log/log.hpp"

namespace jf {

namespace fs = std::filesystem;

// Takes a name with or without the extension, so file names and template names both work:
// "level_07.tmj" loses its extension, then its prefix, and "07" gives number 7.
LevelFileName ReadLevelFileName(std::string_view name) {
    constexpr std::string_view kPrefix = "level_", kExtension = ".tmj";
    if (name.ends_with(kExtension)) name.remove_suffix(kExtension.size());
    LevelFileName out;
    const std::string_view digits = name.starts_with(kPrefix) ? name.substr(kPrefix.size()) : std::string_view();
    // The empty test is needed because all_of is true for an empty range, and the digit test also
    // keeps out a minus sign, which from_chars would accept.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        out.error = "level maps are named level_NN.tmj, NN being the level number";
        return out;
    }
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), out.number);
    if (ec == std::errc::result_out_of_range || end != digits.data() + digits.size()) {
        out.number = 0;
        out.error = "the level number " + std::string(digits) + " is too large";
    } else if (out.number == 0) {
        // Reached by "level_0" and "level_00", which are well formed but yield zero.
        out.error = "level numbers start at 1";
    }
    return out;
}

namespace {

// Names are paths below `dir` without the extension: for `dir` "prefabs", the file
// "prefabs/ui/button.json" becomes "ui/button". A missing directory gives an empty list.
std::vector<std::string> JsonNamesIn(const fs::path& dir, bool recursive) {
    std::vector<std::string> names;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return names;
    auto add = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file() || e.path().extension() != ".json") return;
        fs::path rel = e.path().lexically_relative(dir);
        rel.replace_extension();
        // The generic form uses forward slashes on every platform, so a name is spelled the same
        // everywhere.
        names.push_back(rel.generic_string());
    };
    if (recursive)
        for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
    else
        for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Appends the problems of `from` that `out` does not hold yet.
void AppendUnique(std::vector<ContentError>& out, std::set<std::string>& seen, const std::vector<ContentError>& from) {
    // Two problems count as the same when their full message text is equal; the first one keeps
    // its place.
    for (const ContentError& e : from)
        if (seen.insert(e.What()).second) out.push_back(e);
}

}  // namespace

struct TemplateLibrary::State {
    // An entry is in one of three states after a first lookup: loading with no template yet,
    // loaded with `templ` set, or failed with `templ` null and the reasons in `errors`. Failures
    // are kept so that the file is not parsed again.
    struct Entry {
        std::shared_ptr<const Template> templ;
        std::vector<ContentError> errors;   // the problems of its own file
        std::vector<std::string> uses;      // the broken templates it names
        std::vector<std::string> apart;     // the broken levels its fields name (left empty)
        std::string cycle;                  // the template found to contain itself while this one was read
        bool loading = false;
    };

    // What one parse learns about the templates it names.
    struct Frame {
        std::vector<std::string> uses;    // broken templates, whose problems stay with their files
        std::vector<std::string> apart;   // broken levels named by fields, left empty
        std::string cycle;
    };

    // Makes `frame` the parse under way until the end of the scope.
    class FrameScope {
    public:
        // Keeps only a pointer, so the frame must outlive the scope. The destructor pops it on an
        // exception too.
        FrameScope(State& s, Frame& frame) : state(s) { state.frames.push_back(&frame); }
        ~FrameScope() { state.frames.pop_back(); }
        // A copy would pop the stack a second time.
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        State& state;
    };

    bool IsLoading(const std::string& name) const {
        auto it = entries.find(name);
        return it != entries.end() && it->second.loading;
    }

    // Call this after the parse's FrameScope has ended: PassOnApart must reach the frame of the
    // file that asked for this template, not the frame being stored. The lists are moved out of
    // `frame`, which is spent afterwards.
    std::shared_ptr<const Template> Store(const std::string& name, std::shared_ptr<const Template> t,
                                          std::vector<ContentError> errors, Frame& frame) {
        Entry& e = entries[name];
        e.templ = std::move(t);
        e.errors = std::move(errors);
        e.uses = std::move(frame.uses);
        e.apart = std::move(frame.apart);
        e.cycle = std::move(frame.cycle);
        e.loading = false;
        PassOnApart(e);
        return e.templ;
    }

    // A file that uses `e` names the broken levels that `e` names, so a scene reports them all.
    void PassOnApart(const Entry& e) {
        if (frames.empty() || !e.templ) return;
        for (const std::string& level : e.apart) AddOnce(frames.back()->apart, level);
    }

    // Every parse runs under this lock, so the frames belong to the one parse under way.
    std::recursive_mutex mutex;
    // The transparent comparator allows lookup by string_view without building a string.
    std::map<std::string, Entry, std::less<>> entries;
    // The last element is the innermost parse; those before it are waiting for a template they
    // named.
    std::vector<Frame*> frames;
    // Both sets last as long as the library, so loading scenes repeatedly does not log the same
    // trouble again.
    std::set<std::string> loggedLevels;
    std::set<std::string> loggedProblems;
};

TemplateLibrary::TemplateLibrary(const Registry& registry, fs::path contentDir)
    : reg(registry), root(std::move(contentDir)), state(std::make_unique<State>()) {}

// Defined here because the unique_ptr needs the complete State type to delete it.
TemplateLibrary::~TemplateLibrary() = default;

// The library is returned even when files are broken; their problems are appended to `errors` and
// the other templates stay usable.
std::shared_ptr<TemplateLibrary> TemplateLibrary::Load(const Registry& registry, fs::path contentDir,
                                                       std::vector<ContentError>& errors) {
    auto library = std::make_shared<TemplateLibrary>(registry, std::move(contentDir));
    auto found = library->LoadAll();
    errors.insert(errors.end(), found.begin(), found.end());
    return library;
}

fs::path TemplateLibrary::TemplatePath(std::string_view name) const { return root / "prefabs" / (std::string(name) + ".json"); }

fs::path TemplateLibrary::LevelPath(std::string_view name) const { return root / "levels" / (std::string(name) + ".tmj"); }

fs::path TemplateLibrary::ReplayPath(std::string_view name) const { return root / "levels" / (std::string(name) + ".replay"); }

fs::path TemplateLibrary::ScenePath(std::string_view name) const { return root / "scenes" / (std::string(name) + ".json"); }

// Answers from the entries if it can, otherwise from disk, where a prefab wins over a level of the
// same name. A remembered failure reports its stored errors again on every call. A name with no
// file gets no entry, so a file added later is still found.
std::shared_ptr<const Template> TemplateLibrary::Get(std::string_view name, std::vector<ContentError>* errors) {
    std::lock_guard lock(state->mutex);
    if (auto it = state->entries.find(name); it != state->entries.end()) {
        if (!it->second.templ) {
            if (it->second.loading) {
                // The asking parse has reached a template that is still being read. With a naming
                // b and b naming a, the frame of b records "a" here.
                if (!state->frames.empty()) state->frames.back()->cycle = std::string(name);
                // The empty file field matters: FindTemplate takes it to mean that the message can
                // be passed on as it stands.
                if (errors) errors->push_back({"", "", "", "", "template \"" + std::string(name) + "\" contains itself"});
            } else if (errors) {
                errors->insert(errors->end(), it->second.errors.begin(), it->second.errors.end());
            }
        }
        // The parse that first met these broken levels may have ended long ago, so a hit must hand
        // them to the present user as well.
        state->PassOnApart(it->second);
        return it->second.templ;
    }
    const std::string key(name);
    std::error_code ec;
    const fs::path prefab = TemplatePath(name), level = LevelPath(name);
    const bool isPrefab = fs::is_regular_file(prefab, ec);
    if (!isPrefab && !fs::is_regular_file(level, ec)) {
        if (errors) errors->push_back({"", "", "", "", "unknown template \"" + key + "\""});
        return nullptr;
    }
    // Must be set before parsing, so that a nested request for the same name meets this mark
    // instead of recursing without end.
    state->entries[key].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    State::Frame frame;
    try {
        State::FrameScope scope(*state, frame);
        if (isPrefab) {
            if (auto doc = ReadJsonFile(prefab, Label(prefab), found)) t = ParseTemplateJson(*doc, key, Label(prefab), found);
        } else {
            if (auto map = ReadJsonFile(level, Label(level), found)) t = ParseLevelJson(*map, key, level, found);
        }
    } catch (...) {
        // Without this the entry would stay marked as loading, and later lookups would report a
        // loop that does not exist.
        state->entries.erase(key);
        throw;
    }
    // Copied before the next line moves `found` into the entry.
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    return state->Store(key, std::move(t), std::move(found), frame);
}

// Boils down whatever Get reported to a single line for the file that names the template.
std::shared_ptr<const Template> TemplateLibrary::FindTemplate(std::string_view name, std::string& why) {
    std::lock_guard lock(state->mutex);
    std::vector<ContentError> found;
    auto t = Get(name, &found);
    if (t) return t;
    const std::string key(name);
    if (found.empty()) {
        why = "template \"" + key + "\" could not be loaded";
    } else if (found.front().file.empty()) {
        why = found.front().message;  // no such template, or one that contains itself
    } else if (auto it = state->entries.find(name); it != state->entries.end() && !it->second.cycle.empty() &&
                                                    state->IsLoading(it->second.cycle)) {
        // The file being read is part of the loop: the loop is its own problem too.
        why = "template \"" + it->second.cycle + "\" contains itself";
    } else {
        // The problems stay with the broken template's own file; the user says so in one line.
        why = "template \"" + key + "\" has errors";
        // ProblemsOf and LoadScene follow these names to the files where the trouble started.
        if (!state->frames.empty()) AddOnce(state->frames.back()->uses, key);
    }
    return nullptr;
}

// True only for a well-formed level name that has no prefab file and that Get cannot supply,
// whether the map is broken or absent.
bool TemplateLibrary::ReportedApart(std::string_view name) {
    std::lock_guard lock(state->mutex);
    std::error_code ec;
    if (!ReadLevelFileName(name).ok() || fs::is_regular_file(TemplatePath(name), ec)) return false;
    if (Get(name)) return false;
    if (!state->frames.empty()) {
        State::Frame& frame = *state->frames.back();
        const std::string key(name);
        // FindTemplate may already have listed the level as a broken template in use; it moves to
        // the other list, so it is not reported as a cause of this file's failure.
        frame.uses.erase(std::remove(frame.uses.begin(), frame.uses.end(), key), frame.uses.end());
        AddOnce(frame.apart, key);
    }
    return true;
}

// Gathers the errors of a broken template and of the broken templates below it, depth first. Empty
// when the template loads.
std::vector<ContentError> TemplateLibrary::ProblemsOf(std::string_view name) {
    std::lock_guard lock(state->mutex);
    std::vector<ContentError> direct;
    if (Get(name, &direct)) return {};
    // An unknown name leaves no entry to walk, so the error from Get is the whole answer.
    if (!state->entries.count(name)) return direct;
    std::vector<ContentError> out;
    std::set<std::string> seenNames, seenProblems;
    std::function<void(const std::string&)> visit = [&](const std::string& n) {
        // Ends the walk on loops such as a using b and b using a, and visits a shared template
        // once.
        if (!seenNames.insert(n).second) return;
        auto it = state->entries.find(n);
        if (it == state->entries.end() || it->second.templ) return;
        // Used templates come first, so the root cause is listed ahead of the files that suffer
        // from it.
        for (const std::string& used : it->second.uses) visit(used);
        AppendUnique(out, seenProblems, it->second.errors);
    };
    visit(std::string(name));
    return out;
}

std::shared_ptr<const Template> TemplateLibrary::ParseTemplateJson(const Json& doc, const std::string& name,
                                                                   const std::string& file,
                                                                   std::vector<ContentError>& errors) {
    ParseOptions options;
    options.file = file;
    options.name = name;
    options.registry = &reg;
    // This is what makes parsing recursive: the parser looks up names through this library, under
    // the lock already held.
    options.templates = this;
    options.singleRoot = true;
    return Template::Parse(doc, options, errors);
}

// A map is first converted to a template document and then parsed like any prefab, so it obeys the
// same rules, a single root included. Messages carry the path of the map.
std::shared_ptr<const Template> TemplateLibrary::ParseLevelJson(const Json& map, const std::string& name,
                                                                const fs::path& path, std::vector<ContentError>& errors) {
    TiledMapOptions options;
    options.file = Label(path);
    options.path = path;
    options.name = name;
    options.registry = &reg;
    options.templates = this;
    options.prefabDir = root / "prefabs";
    auto doc = ConvertTiledMap(map, options, errors);
    if (!doc) return nullptr;
    return ParseTemplateJson(*doc, name, options.file, errors);
}

// Parses text from memory and stores the outcome under `name`, replacing an earlier entry. Get
// looks at the entries first, so this text wins over a prefab file of that name. A failed parse is
// stored as well.
std::shared_ptr<const Template> TemplateLibrary::AddTemplate(std::string name, std::string_view jsonText, std::string file,
                                                             std::vector<ContentError>& errors) {
    std::lock_guard lock(state->mutex);
    state->entries[name].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    State::Frame frame;
    {
        State::FrameScope scope(*state, frame);
        if (auto doc = ParseJsonText(jsonText, file, found)) t = ParseTemplateJson(*doc, name, file, found);
    }
    errors.insert(errors.end(), found.begin(), found.end());
    return state->Store(name, std::move(t), std::move(found), frame);
}

// Like AddTemplate, but for map text. The file at `path` is not read here; the path labels
// messages and is handed to the converter.
std::shared_ptr<const Template> TemplateLibrary::AddLevel(std::string name, std::string_view tmjText, const fs::path& path,
                                                          std::vector<ContentError>& errors) {
    std::lock_guard lock(state->mutex);
    state->entries[name].loading = true;
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    State::Frame frame;
    {
        State::FrameScope scope(*state, frame);
        if (auto map = ParseJsonText(tmjText, Label(path), found)) t = ParseLevelJson(*map, name, path, found);
    }
    errors.insert(errors.end(), found.begin(), found.end());
    return state->Store(name, std::move(t), std::move(found), frame);
}

std::vector<ContentError> TemplateLibrary::LoadAll() {
    std::vector<ContentError> errors;
    for (const std::string& name : TemplateNames()) Get(name, &errors);
    for (const std::string& name : LevelNames()) Get(name, &errors);
    std::vector<ContentError> unique;
    std::set<std::string> seen;
    // A name present both as prefab and as level is fetched twice from the same entry, which would
    // otherwise list its errors twice.
    AppendUnique(unique, seen, errors);
    return unique;
}

// Gives one element per name in LevelNames, in that order; a level that failed still takes its
// place.
std::vector<PrefabRef> TemplateLibrary::Levels(std::vector<ContentError>* errors) {
    std::vector<PrefabRef> levels;
    for (const std::string& name : LevelNames()) levels.push_back(Get(name, errors));
    return levels;
}

std::vector<std::string> TemplateLibrary::TemplateNames() const { return JsonNamesIn(root / "prefabs", true); }

std::vector<std::string> TemplateLibrary::SceneNames() const { return JsonNamesIn(root / "scenes", false); }

// Sorted by number, so level_2 comes before level_10, which a text sort would reverse. Equal
// numbers, as in level_02 and level_2, fall back to the name. Files whose names do not read as
// levels are skipped.
std::vector<std::string> TemplateLibrary::LevelNames() const {
    std::vector<std::pair<int, std::string>> levels;
    std::error_code ec;
    if (fs::is_directory(root / "levels", ec))
        for (const auto& e : fs::directory_iterator(root / "levels", ec)) {
            if (!e.is_regular_file() || e.path().extension() != ".tmj") continue;
            const LevelFileName level = ReadLevelFileName(e.path().filename().string());
            if (level.ok()) levels.emplace_back(level.number, e.path().stem().string());
        }
    std::sort(levels.begin(), levels.end());
    std::vector<std::string> names;
    for (auto& [n, name] : levels) names.push_back(std::move(name));
    return names;
}

// Text ending in ".json" is taken as a path, anything else as a name in the scenes folder. The
// scene file is read anew on each call, while the templates it uses come from the entries.
std::shared_ptr<const Template> TemplateLibrary::LoadScene(std::string_view nameOrPath, std::vector<ContentError>& errors,
                                                           std::function<bool(float)> progress,
                                                           std::vector<ContentError>* levelProblems) {
    std::lock_guard lock(state->mutex);
    const std::string text(nameOrPath);
    const fs::path path = text.ends_with(".json") ? fs::path(text) : ScenePath(text);
    std::vector<ContentError> found;
    std::shared_ptr<const Template> t;
    State::Frame frame;
    {
        // The scope closes before the lookups further down, so they cannot change this frame while
        // its lists are being walked.
        State::FrameScope scope(*state, frame);
        if (auto doc = ReadJsonFile(path, Label(path), found)) {
            ParseOptions options;
            options.file = Label(path);
            options.name = path.stem().string();
            options.registry = &reg;
            options.templates = this;
            options.singleRoot = false;
            options.progress = std::move(progress);
            t = Template::Parse(*doc, options, found);
        }
    }
    if (!t) {
        // The scene cannot load: what is wrong with the templates it uses comes first.
        std::vector<ContentError> all;
        std::set<std::string> seen;
        for (const std::string& used : frame.uses) AppendUnique(all, seen, ProblemsOf(used));
        AppendUnique(all, seen, found);
        found = std::move(all);
    }
    errors.insert(errors.end(), found.begin(), found.end());
    // Done whether or not the scene loaded, since a broken level named by a field does not stop
    // it.
    ReportLevels(frame.apart, levelProblems);
    return t;
}

// Takes no lock itself although it uses the shared state; LoadScene calls it with the mutex held.
void TemplateLibrary::ReportLevels(const std::vector<std::string>& levels, std::vector<ContentError>* out) {
    for (const std::string& level : levels) {
        std::error_code ec;
        // A level added from text may have an entry but no file, so either one counts.
        const bool exists = fs::is_regular_file(LevelPath(level), ec) || state->entries.count(level);
        std::vector<ContentError> problems;
        if (exists) problems = ProblemsOf(level);
        else problems.push_back({Label(LevelPath(level)), "", "", "", "there is no such level map, so the level is left out of the game"});
        if (out) {
            out->insert(out->end(), problems.begin(), problems.end());
            // Skips the logging below without marking the level as logged, so a later call without
            // `out` still logs it.
            continue;
        }
        if (!state->loggedLevels.insert(level).second) continue;
        if (exists) Log::Error(Label(LevelPath(level)) + ": the level cannot be loaded and is left out of the game");
        // Two levels can share a broken template, whose messages then turn up for both; each
        // message is logged once.
        for (const ContentError& e : problems)
            if (state->loggedProblems.insert(e.What()).second) Log::Error(e.What());
    }
}

}  // namespace jf
