/*
 * Turns the text of manifest.json into a MigrationManifest and back, and converts entries between
 * their package form and their diary form. Reading first cuts the entries out of the text and
 * parses them on several threads; if the text cannot be cut or some piece is not JSON, one parser
 * reads it again from start to end. Both ways collect entries, their number and the first entry
 * error in a ReadEntries, and both end in checkedManifest, which decides which problem is reported
 * first. The small typed getters carry the rules for missing, null and wrongly typed values.
 */
#include "core/migration/migration_manifest.h"

#include "core/domain/diary_time.h"
#include "core/migration/manifest_entry_slices.h"
#include "core/migration/migration_files.h"

#include <algorithm>
#include <atomic>

#include <nlohmann/json.hpp>

#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The length is passed along, so a string holding an escaped NUL character is not cut short there.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Does not return, which lets callers dereference a value right after their check. Together with
// describeKey, a missing id in the third entry reads: manifest.json is invalid: "id" of entry 3
// must be a string.
[[noreturn]] void invalid(const QString& where, const char* kind) {
    throw MigrationError(u"manifest.json is invalid: "_s + where + u" must be "_s +
                         QLatin1String(kind) + u'.');
}

QString describeKey(const QString& owner, const char* key) {
    return u"\""_s + QLatin1String(key) + u"\" of "_s + owner;
}

// The pointer leads into object itself, so it is good only while that object lives unchanged. Null
// means the key is missing; a key holding JSON null gives a pointer to that null.
const Json* find(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool isAbsent(const Json* value) {
    return value == nullptr || value->is_null();
}

// Unlike the optional getters, this one refuses null just as it refuses a missing key.
QString requiredString(const Json& object, const char* key, const QString& owner) {
    const Json* value = find(object, key);
    if (value == nullptr || !value->is_string()) invalid(describeKey(owner, key), "a string");
    return fromUtf8(value->get_ref<const std::string&>());
}

// The fallback stands in only for a missing or null value. An empty string in the manifest is kept
// as it is.
QString stringOr(const Json& object, const char* key, const QString& fallback,
                 const QString& owner) {
    const Json* value = find(object, key);
    if (isAbsent(value)) return fallback;
    if (!value->is_string()) invalid(describeKey(owner, key), "a string");
    return fromUtf8(value->get_ref<const std::string&>());
}

std::optional<QString> optionalString(const Json& object, const char* key, const QString& owner) {
    const Json* value = find(object, key);
    if (isAbsent(value)) return std::nullopt;
    if (!value->is_string()) invalid(describeKey(owner, key), "a string or null");
    return fromUtf8(value->get_ref<const std::string&>());
}

// Whole numbers only, and only those a 64-bit time or count can hold.
std::optional<qint64> integerOf(const Json& value) {
    // This test has to come first: an unsigned number also answers true to is_number_integer, and
    // reading 9223372036854775808 as a signed value would turn it negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    // Negative numbers arrive here. A number written with a fraction or an exponent, such as 1.0
    // or 1e3, is stored as floating point and gives nothing, even though its value is whole.
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

qint64 requiredInteger(const Json& object, const char* key, const QString& owner) {
    const Json* value = find(object, key);
    const auto number = value ? integerOf(*value) : std::nullopt;
    if (!number) invalid(describeKey(owner, key), "an integer");
    return *number;
}

std::optional<qint64> optionalInteger(const Json& object, const char* key, const QString& owner) {
    const Json* value = find(object, key);
    if (isAbsent(value)) return std::nullopt;
    const auto number = integerOf(*value);
    if (!number) invalid(describeKey(owner, key), "an integer or null");
    return number;
}

bool boolOr(const Json& object, const char* key, bool fallback, const QString& owner) {
    const Json* value = find(object, key);
    if (isAbsent(value)) return fallback;
    if (!value->is_boolean()) invalid(describeKey(owner, key), "true or false");
    return value->get<bool>();
}

// The range is checked before narrowing, so 3000000000, which fits qint64 but not int, is refused
// instead of being turned into another number.
int intOr(const Json& object, const char* key, int fallback, const QString& owner) {
    const Json* value = find(object, key);
    if (isAbsent(value)) return fallback;
    const auto number = integerOf(*value);
    if (!number || *number < std::numeric_limits<int>::min() ||
        *number > std::numeric_limits<int>::max()) {
        invalid(describeKey(owner, key), "an integer");
    }
    return static_cast<int>(*number);
}

// Lenient on purpose of its callers' lists: a missing value or one that is not an array gives an
// empty list, and elements of other kinds are skipped, so ["a", 5, "b"] gives a and b. Order and
// duplicates stay.
QStringList stringElements(const Json* value) {
    QStringList strings;
    if (value == nullptr || !value->is_array()) return strings;
    for (const auto& item : *value) {
        if (item.is_string()) strings << fromUtf8(item.get_ref<const std::string&>());
    }
    return strings;
}

const Json& requireObject(const Json& value, const QString& what) {
    if (!value.is_object()) invalid(what, "an object");
    return value;
}

// A library that is missing or not an array is replaced by the default moods, while an empty array
// is respected and gives an empty library. Inside an array, an element of the wrong kind is an
// error.
QList<DiaryMood> readMoods(const Json& manifest) {
    const Json* library = find(manifest, "mood_library");
    if (library == nullptr || !library->is_array()) return DiaryMood::defaults();
    QList<DiaryMood> moods;
    int index = 0;
    for (const auto& item : *library) {
        // Raised before use, so messages count moods from 1.
        const QString owner = u"mood "_s + QString::number(++index);
        requireObject(item, owner);
        DiaryMood mood;
        mood.id = stringOr(item, "id", DiaryMood::neutralId(), owner);
        mood.label = stringOr(item, "label", QString(), owner);
        mood.emoji = stringOr(item, "emoji", u"🙂"_s, owner);
        mood.sortOrder = intOr(item, "sort_order", 0, owner);
        mood.isDefault = boolOr(item, "is_default", false, owner);
        moods << mood;
    }
    return moods;
}

// Only id and relative_path must be there. The path is taken as plain text and not looked up on
// disk, and localPath stays empty for the import to fill.
MigrationMedia readMedia(const Json& item, const QString& owner) {
    requireObject(item, owner);
    MigrationMedia media;
    media.id = requiredString(item, "id", owner);
    media.relativePath = requiredString(item, "relative_path", owner);
    // Names from a newer version fall back rather than stop the import.
    if (const Json* type = find(item, "type"); type && type->is_string()) {
        media.type = mediaTypeFromName(fromUtf8(type->get_ref<const std::string&>()))
                         .value_or(MediaType::image);
    }
    // As with the type above, a value that is not a string, such as 5, is passed over and leaves
    // the member's default, so neither key can stop the import.
    if (const Json* origin = find(item, "origin"); origin && origin->is_string()) {
        media.origin = mediaOriginFromName(fromUtf8(origin->get_ref<const std::string&>()))
                           .value_or(MediaOrigin::unknown);
    }
    media.durationLabel = optionalString(item, "duration_label", owner);
    media.capturedAt = optionalInteger(item, "captured_at", owner);
    media.addedAt = optionalInteger(item, "added_at", owner);
    media.location = optionalString(item, "location", owner);
    return media;
}

// index counts from 1 and serves only the messages. Both readers must pass the same number for the
// same entry, or their errors would differ.
MigrationEntry readEntry(const Json& item, int index) {
    const QString owner = u"entry "_s + QString::number(index);
    requireObject(item, owner);
    MigrationEntry entry;
    entry.id = requiredString(item, "id", owner);
    entry.title = stringOr(item, "title", QString(), owner);
    entry.content = stringOr(item, "content", QString(), owner);
    entry.moodId = stringOr(item, "mood", DiaryMood::neutralId(), owner);
    entry.createdAt = requiredInteger(item, "created_at", owner);
    entry.location = optionalString(item, "location", owner);
    entry.trashedAt = optionalInteger(item, "trashed_at", owner);
    entry.tags = stringElements(find(item, "tags"));
    // An analysis that is not an object is dropped without an error, leaving the entry without
    // one.
    if (const Json* analysis = find(item, "ai_analysis"); analysis && analysis->is_object()) {
        entry.aiAnalysis = DiaryEntryAiAnalysis::fromJson(*analysis);
    }
    // Missing or null means no attachments, but any other kind than an array is an error.
    // Attachments get their own count within the entry, so a message can name "media 2 of entry
    // 5".
    const Json* media = find(item, "media");
    if (!isAbsent(media)) {
        if (!media->is_array()) invalid(describeKey(owner, "media"), "an array");
        int mediaIndex = 0;
        for (const auto& element : *media) {
            entry.media << readMedia(
                element, u"media "_s + QString::number(++mediaIndex) + u" of "_s + owner);
        }
    }
    return entry;
}

// The entries of a manifest as read, before the rest of it is checked.
struct ReadEntries {
    QList<MigrationEntry> entries;
    // The number of elements in the array, wrong ones included, so it can be larger than
    // entries.size(). It is what entry_count is compared with.
    qint64 listed = 0;
    // The first entry that was wrong, told only after the version and the
    // count, as the document reads when it is whole.
    std::exception_ptr firstError;
};

// Reads each entry as the parser finishes it and drops it from the document,
// so a large diary is never held twice (as a JSON tree and as entries). What
// is wrong with an entry is told only after the version and the count, as the
// document reads when it is whole.
class EntriesAsParsed {
public:
    // The returned function holds this, so the object must stay in place until the parse has
    // ended.
    Json::parser_callback_t callback() {
        return [this](int depth, Json::parse_event_t event, Json& parsed) {
            return keep(depth, event, parsed);
        };
    }

    // Moves the entries out, so call it once, after the parse.
    ReadEntries take() { return {std::move(m_entries), m_listed, m_firstError}; }

private:
    // Returning false makes the parser leave the finished value out of the document. Elements of
    // "entries" are dropped that way while the array itself stays, empty, which is why
    // checkedManifest can still test that it is an array.
    bool keep(int depth, Json::parse_event_t event, Json& parsed) {
        using Event = Json::parse_event_t;
        // Depth 1 holds the manifest's own keys and the arrays they open.
        if (depth == 1) {
            if (event == Event::key) {
                // Set again at each top-level key, so an array under another key, such as
                // "tag_library", is not mistaken for the entries.
                m_atEntries =
                    parsed.is_string() && parsed.get_ref<const std::string&>() == "entries";
            } else if (event == Event::array_start) {
                m_inEntries = m_atEntries;
                // A key given twice keeps its last value, as in a whole document.
                if (m_inEntries) {
                    m_entries.clear();
                    m_listed = 0;
                    m_firstError = nullptr;
                }
            } else if (event == Event::array_end) {
                m_inEntries = false;
            }
            return true;
        }
        // Depth 2 inside "entries": one whole element, of whatever kind.
        if (depth != 2 || !m_inEntries ||
            (event != Event::value && event != Event::object_end && event != Event::array_end)) {
            return true;
        }
        // Counting goes on after an error, since entry_count is checked before that error is told
        // and needs the full number.
        ++m_listed;
        // Later elements are no longer converted, only dropped, so the error kept is that of the
        // lowest-numbered wrong entry.
        if (m_firstError) return false;
        try {
            m_entries << readEntry(parsed, static_cast<int>(m_listed));
        } catch (const MigrationError&) {
            // Kept instead of thrown through the parser: the rest of the text must still be read,
            // because a syntax error further down takes precedence over a wrong entry.
            m_firstError = std::current_exception();
        }
        return false;
    }

    QList<MigrationEntry> m_entries;
    qint64 m_listed = 0;
    std::exception_ptr m_firstError;
    // Whether the latest top-level key was "entries".
    bool m_atEntries = false;
    // Whether the parser is between the start and the end of that key's array.
    bool m_inEntries = false;
};

// The counts are written by the export itself; one that does not match what
// is listed means a damaged or altered package, and a huge one must not be
// believed.
void checkCount(const Json& manifest, const char* key, qint64 listed) {
    // A count that is missing or null is accepted. One that is present must be an integer and
    // equal: with two entries listed, 3 is refused, and so is 2.0.
    const Json* value = find(manifest, key);
    if (isAbsent(value)) return;
    const auto count = integerOf(*value);
    if (!count || *count != listed) {
        throw MigrationError(u"manifest.json is invalid: \""_s + QLatin1String(key) +
                             u"\" does not match the package's contents."_s);
    }
}

// Absent values are written as null, not left out, so each key appears in every entry; the
// optional getters read null back as absent.
OrderedJson optionalJson(const std::optional<QString>& text) {
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

OrderedJson optionalJson(const std::optional<qint64>& number) {
    return number ? OrderedJson(*number) : OrderedJson(nullptr);
}

// Starts from an explicit array so that an empty list is written as [] and not as null.
OrderedJson stringArray(const QStringList& strings) {
    auto array = OrderedJson::array();
    for (const auto& text : strings) array.push_back(text.toStdString());
    return array;
}

OrderedJson moodJson(const DiaryMood& mood) {
    // The ordered type writes keys as they were first assigned, so the order of these lines is the
    // order in the file.
    OrderedJson json = OrderedJson::object();
    json["id"] = mood.id.toStdString();
    json["label"] = mood.label.toStdString();
    json["emoji"] = mood.emoji.toStdString();
    json["sort_order"] = mood.sortOrder;
    json["is_default"] = mood.isDefault;
    return json;
}

// localPath is not written; it has a meaning only on the machine that imported the file.
OrderedJson mediaJson(const MigrationMedia& media) {
    OrderedJson json = OrderedJson::object();
    json["id"] = media.id.toStdString();
    json["type"] = toName(media.type).toStdString();
    json["relative_path"] = media.relativePath.toStdString();
    json["duration_label"] = optionalJson(media.durationLabel);
    json["captured_at"] = optionalJson(media.capturedAt);
    json["added_at"] = optionalJson(media.addedAt);
    json["location"] = optionalJson(media.location);
    json["origin"] = toName(media.origin).toStdString();
    return json;
}

OrderedJson entryJson(const MigrationEntry& entry) {
    OrderedJson json = OrderedJson::object();
    json["id"] = entry.id.toStdString();
    json["title"] = entry.title.toStdString();
    json["content"] = entry.content.toStdString();
    json["mood"] = entry.moodId.toStdString();
    json["created_at"] = entry.createdAt;
    json["location"] = optionalJson(entry.location);
    json["trashed_at"] = optionalJson(entry.trashedAt);
    json["tags"] = stringArray(entry.tags);
    json["ai_analysis"] = entry.aiAnalysis ? entry.aiAnalysis->toJson() : OrderedJson(nullptr);
    auto media = OrderedJson::array();
    for (const auto& item : entry.media) media.push_back(mediaJson(item));
    json["media"] = std::move(media);
    return json;
}

// ISO 8601 local time with milliseconds; Qt keeps no finer time.
std::string exportedAtText(const QDateTime& time) {
    // The text carries no offset from UTC. Reading does not use it, so it does not affect an
    // import.
    return time.toLocalTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_s).toStdString();
}

std::optional<QDateTime> timeOf(const std::optional<qint64>& millis) {
    if (!millis) return std::nullopt;
    return fromEpochMillis(*millis);
}

// What the manifest holds besides its entries, checked in the order a reader
// of the whole text would meet what is wrong.
MigrationManifest checkedManifest(const Json& json, ReadEntries read) {
    // The order of the checks decides which message a manifest with several faults gives: format
    // version, entries array, entry_count, moods, first wrong entry, media_count. Both readers
    // rely on it to agree.
    if (!json.is_object()) throw MigrationError("manifest.json is invalid.");

    const Json* version = find(json, "format_version");
    const auto number = version ? integerOf(*version) : std::nullopt;
    if (!number || *number != kMigrationFormatVersion) {
        // The value is shown as JSON: a missing version reads null, and the string "1" keeps its
        // quotes, which tells it apart from the accepted number 1.
        throw MigrationError(u"Unsupported migration format version: "_s +
                             fromUtf8(version ? version->dump() : std::string("null")));
    }
    const Json* listed = find(json, "entries");
    // Only the kind matters here. The elements may already have been taken out, so their number
    // comes from read.listed.
    if (listed == nullptr || !listed->is_array()) {
        throw MigrationError("entries field is missing or invalid.");
    }
    checkCount(json, "entry_count", read.listed);

    MigrationManifest manifest;
    manifest.tagLibrary = stringElements(find(json, "tag_library"));
    manifest.moodLibrary = readMoods(json);
    if (read.firstError) std::rethrow_exception(read.firstError);
    manifest.entries = std::move(read.entries);
    // Has to wait until the entry error has been rethrown, because with a wrong entry the list is
    // incomplete and its media would be counted too low.
    checkCount(json, "media_count", manifest.mediaCount());
    return manifest;
}

// One run of entries, read on a thread of its own.
struct EntryRun {
    // Index of the run's first element, kept because runs finish in any order and have to be
    // sorted back.
    qsizetype begin = 0;
    QList<MigrationEntry> entries;
    std::exception_ptr firstError;
};

// The entries parsed a run a thread: the JSON reader takes far longer than
// finding where each entry lies. Gives nothing where the text is not JSON,
// so that the reader of the whole text tells what is wrong, and where.
std::optional<MigrationManifest> readSlicedManifest(const QByteArray& text) {
    const auto slices = sliceManifestEntries(text);
    if (!slices) return std::nullopt;
    Json json;
    try {
        // This text holds the manifest's other keys; the elements are parsed from the original
        // text below.
        json = Json::parse(slices->outer.constData(),
                           slices->outer.constData() + slices->outer.size());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
    const auto count = static_cast<qsizetype>(slices->elements.size());
    std::vector<EntryRun> runs;
    std::mutex runsMutex;
    // Shared by all runs: once one meets text that is not JSON, the others stop before their next
    // element, as their results will be thrown away.
    std::atomic<bool> notJson = false;
    // Capturing by reference works because the call returns only after all runs have ended.
    forEachRunAtOnce(count, [&](qsizetype begin, qsizetype end) {
        EntryRun run{begin, {}, {}};
        run.entries.reserve(end - begin);
        for (qsizetype e = begin; e < end && !notJson; ++e) {
            const char* from = text.constData() + slices->elements[static_cast<size_t>(e)].begin;
            const char* to = text.constData() + slices->elements[static_cast<size_t>(e)].end;
            try {
                // Past a wrong entry only whether the rest is JSON matters.
                if (run.firstError) {
                    // accept checks the syntax without building a tree. The check cannot be
                    // skipped: broken JSON after a wrong entry must still lead to the reader of
                    // the whole text and its message.
                    if (!Json::accept(from, to)) notJson = true;
                    continue;
                }
                const Json item = Json::parse(from, to);
                // e counts from 0 over the whole array, not within the run, so the element at
                // index 0 is "entry 1", the same number EntriesAsParsed gives it.
                run.entries << readEntry(item, static_cast<int>(e + 1));
            } catch (const MigrationError&) {
                run.firstError = std::current_exception();
            } catch (const Json::exception&) {
                notJson = true;
            }
        }
        // Held only to hand over the finished run; the parsing above goes on without it.
        const std::lock_guard lock(runsMutex);
        runs.push_back(std::move(run));
    });
    // Must come before the runs are used, since some may have stopped early and lack entries
    // without having an error.
    if (notJson) return std::nullopt;
    std::sort(runs.begin(), runs.end(),
              [](const EntryRun& a, const EntryRun& b) { return a.begin < b.begin; });
    ReadEntries read;
    read.listed = count;
    read.entries.reserve(count);
    // In sorted order, the first run with an error holds the lowest-numbered one. With runs [0, 4)
    // and [4, 8) and wrong elements at 2 and 5, the message is about entry 3, and the second run
    // is left out.
    for (EntryRun& run : runs) {
        read.entries.append(std::move(run.entries));
        if (run.firstError) {
            read.firstError = run.firstError;
            break;
        }
    }
    return checkedManifest(json, std::move(read));
}

}  // namespace

// Summed anew on each call; reading compares it with media_count and writing stores it there.
int MigrationManifest::mediaCount() const {
    int count = 0;
    for (const auto& entry : entries) count += static_cast<int>(entry.media.size());
    return count;
}

MigrationManifest readMigrationManifest(const QByteArray& text) {
    // Only an empty result leads to the second reading. A MigrationError from the first one passes
    // straight through, as it is already the final answer.
    if (auto manifest = readSlicedManifest(text)) return std::move(*manifest);
    return readWholeManifest(text);
}

MigrationManifest readWholeManifest(const QByteArray& text) {
    EntriesAsParsed entries;
    Json json;
    try {
        // By the time parse returns, the entries have been collected in the callback's object and
        // json holds the rest.
        json = Json::parse(text.constData(), text.constData() + text.size(), entries.callback());
    } catch (const Json::exception& error) {
        throw MigrationError(error.what());
    }
    return checkedManifest(json, entries.take());
}

QByteArray writeMigrationManifest(const MigrationManifest& manifest, const QDateTime& exportedAt) {
    OrderedJson json = OrderedJson::object();
    json["app"] = "velmora";
    json["format_version"] = kMigrationFormatVersion;
    json["exported_at"] = exportedAtText(exportedAt);
    // Both counts are taken from the lists being written, so they match what checkCount finds when
    // the file is read.
    json["entry_count"] = manifest.entries.size();
    json["media_count"] = manifest.mediaCount();
    json["tag_library"] = stringArray(manifest.tagLibrary);
    auto moods = OrderedJson::array();
    for (const auto& mood : manifest.moodLibrary) moods.push_back(moodJson(mood));
    json["mood_library"] = std::move(moods);
    auto entries = OrderedJson::array();
    for (const auto& entry : manifest.entries) entries.push_back(entryJson(entry));
    json["entries"] = std::move(entries);
    return QByteArray::fromStdString(json.dump(2));
}

MigrationEntry toMigrationEntry(const DiaryEntry& entry) {
    MigrationEntry result;
    result.id = entry.id;
    result.title = entry.title;
    result.content = entry.content;
    // Only the mood's id goes with the entry; its label and emoji travel in the manifest's mood
    // library.
    result.moodId = entry.mood.id;
    result.createdAt = toEpochMillis(entry.createdAt);
    result.location = entry.location;
    result.trashedAt = toEpochMillis(entry.trashedAt);
    result.tags = entry.tags;
    result.aiAnalysis = entry.aiAnalysis;
    return result;
}

DiaryEntry toDiaryEntry(const MigrationEntry& entry, const QList<DiaryMood>& moodLibrary) {
    DiaryEntry result;
    result.id = entry.id;
    result.title = entry.title;
    result.content = entry.content;
    // If the library lists an id twice, the first one is used.
    const auto inLibrary =
        std::find_if(moodLibrary.cbegin(), moodLibrary.cend(),
                     [&](const DiaryMood& mood) { return mood.id == entry.moodId; });
    if (inLibrary != moodLibrary.cend()) {
        result.mood = *inLibrary;
    } else {
        // The fallback is evaluated even when the first lookup succeeds, so the built-in moods
        // must always contain the neutral one.
        result.mood =
            DiaryMood::byId(entry.moodId).value_or(*DiaryMood::byId(DiaryMood::neutralId()));
    }
    result.createdAt = fromEpochMillis(entry.createdAt);
    result.location = entry.location;
    result.trashedAt = timeOf(entry.trashedAt);
    result.tags = entry.tags;
    result.aiAnalysis = entry.aiAnalysis;
    for (const auto& item : entry.media) {
        DiaryMedia media;
        media.id = item.id;
        media.type = item.type;
        // The import has to set localPath before this call; relativePath is not carried into the
        // diary entry.
        media.path = item.localPath;
        media.durationLabel = item.durationLabel;
        media.capturedAt = timeOf(item.capturedAt);
        media.addedAt = timeOf(item.addedAt);
        media.location = item.location;
        media.origin = item.origin;
        result.media << media;
    }
    return result;
}

}  // namespace velmora
