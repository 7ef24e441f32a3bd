/*
 * Turns one diary entry into the two texts of an export, one in Markdown and one in plain text.
 * Both builders collect their output line by line in the same order: title, facts, content,
 * analysis, then the media grouped by type. They share the small helpers for fallbacks, dates and
 * grouping, so a part that is missing from one text is missing from the other too. joinLines()
 * then turns the list into the final text, which lets the builders add spacing lines without
 * knowing whether anything follows.
 */
#include "core/export/export_documents.h"

#include "core/localization/app_strings.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

// White space alone counts as missing. A real text comes back trimmed, while the fallback is
// passed on as it is.
QString orFallback(const QString& text, const QString& fallback) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// The C locale keeps the digits and layout the same in either app language. The time is shown in
// the zone of the exporting machine, so 23:30 UTC reads as 01:30 on the next day at UTC+2.
QString createdAtText(const DiaryEntry& entry) {
    return QLocale::c().toString(entry.createdAt.toLocalTime(), u"yyyy-MM-dd HH:mm"_s);
}

QString moodText(const DiaryEntry& entry, const AppStrings& strings) {
    return entry.mood.emoji + u' ' + strings.moodLabel(entry.mood);
}

// An absent location first becomes an empty string, so it ends in the same fallback as a blank
// one.
QString locationText(const DiaryEntry& entry, const AppStrings& strings) {
    return orFallback(entry.location.value_or(QString()), strings.notProvided());
}

QString tagsText(const DiaryEntry& entry, const AppStrings& strings) {
    return entry.tags.isEmpty() ? strings.noTagsValue() : entry.tags.join(u", "_s);
}

// The analysis as shown in an export: present only when it says something.
const DiaryEntryAiAnalysis* shownAnalysis(const DiaryEntry& entry) {
    if (!entry.aiAnalysis || entry.aiAnalysis->isEmpty()) return nullptr;
    // Points at the analysis held by entry, so the result must not outlive it.
    return &*entry.aiAnalysis;
}

// Absent and blank both come out empty, so the builders need just one isEmpty() test to drop a
// part with its heading.
QString trimmedOptional(const std::optional<QString>& text) {
    return text ? text->trimmed() : QString();
}

struct MediaSection {
    MediaType type;
    QString title;
};

// The order here is the order of the media sections in both documents.
std::array<MediaSection, 3> mediaSections(const AppStrings& strings) {
    return {{{MediaType::image, strings.imagesSectionTitle()},
             {MediaType::audio, strings.audioSectionTitle()},
             {MediaType::video, strings.videoSectionTitle()}}};
}

// One pass that keeps the copy order within a type.
QList<ExportedMediaFile> filesOfType(const QList<ExportedMediaFile>& files, MediaType type) {
    QList<ExportedMediaFile> matching;
    for (const auto& file : files) {
        if (file.media.type == type) matching.append(file);
    }
    return matching;
}

// Every line ends with a line feed, and then the whole text loses its
// trailing white space.
QString joinLines(const QStringList& lines) {
    QString text;
    for (const auto& line : lines) text += line + u'\n';
    // For "a" and two empty lines the text is "a", then three line feeds; end moves from 4 to 1.
    // The test for end > 0 stops a text of nothing but white space at the empty string.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    text.truncate(end);
    return text;
}

}  // namespace

// "media/images/a.jpg" is returned bare, while "media/images/a (1).jpg" becomes "<media/images/a
// (1).jpg>", because a space would end a bare destination.
QString markdownLinkDestination(const QString& path) {
    static const QString breaking = u" ()<>"_s;
    const bool needsBrackets =
        std::any_of(path.cbegin(), path.cend(), [](QChar c) { return breaking.contains(c); });
    if (!needsBrackets) return path;
    // Inside the brackets only an unescaped "<" or ">" would end the
    // destination early.
    QString escaped = path;
    // The replacements insert only backslashes, so neither one touches what the other has
    // produced, and their order doesn't matter. The enclosing brackets are added afterwards, or
    // they would be escaped too.
    escaped.replace(u"<"_s, u"\\<"_s);
    escaped.replace(u">"_s, u"\\>"_s);
    return u'<' + escaped + u'>';
}

// An empty string in the list stands for an empty line, which Markdown needs to separate headings
// from paragraphs. The parts that may be missing bring their own leading empty lines, so leaving
// one out leaves no gap behind.
QString buildExportMarkdown(const DiaryEntry& entry, const QList<ExportedMediaFile>& files,
                            const AppStrings& strings) {
    QStringList lines;
    lines << u"# "_s + orFallback(entry.title, strings.untitledEntry()) << QString();
    lines << u"- "_s + strings.createdAtLabel() + u": "_s + createdAtText(entry);
    lines << u"- "_s + strings.mood() + u": "_s + moodText(entry, strings);
    lines << u"- "_s + strings.locationLabel() + u": "_s + locationText(entry, strings);
    lines << u"- "_s + strings.tagsLabel() + u": "_s + tagsText(entry, strings);
    lines << QString() << u"## "_s + strings.contentSectionTitle() << QString();
    lines << orFallback(entry.content, strings.emptyContentValue());

    // An analysis may hold just some of its parts, so each is tested separately. The parts before
    // the last close with an empty line to set off the next heading; if nothing follows,
    // joinLines() cuts it away.
    if (const DiaryEntryAiAnalysis* analysis = shownAnalysis(entry)) {
        lines << QString() << QString() << u"## "_s + strings.diaryAiToolsTitle() << QString();
        const QString overview = analysis->overviewText.trimmed();
        if (!overview.isEmpty()) {
            lines << u"### "_s + strings.aiSummaryLabel() << QString() << overview << QString();
        }
        if (!analysis->suggestedTags.isEmpty()) {
            lines << u"### "_s + strings.aiSuggestedTagsLabel() << QString()
                  << analysis->suggestedTags.join(u", "_s) << QString();
        }
        const QString support = trimmedOptional(analysis->emotionalSupportText);
        if (!support.isEmpty()) {
            lines << u"### "_s + strings.emotionalCompanionLabel() << QString() << support
                  << QString();
        }
        const QString tips = trimmedOptional(analysis->questionSuggestionText);
        if (!tips.isEmpty()) {
            lines << u"### "_s + strings.problemSuggestionSectionTitle() << QString() << tips;
        }
    }

    // A type without files gets no heading. Missing media never reach this list, so a section can
    // vanish although the entry names such files.
    for (const auto& section : mediaSections(strings)) {
        const QList<ExportedMediaFile> sectionFiles = filesOfType(files, section.type);
        if (sectionFiles.isEmpty()) continue;
        lines << QString() << QString() << u"## "_s + section.title << QString();
        for (const auto& file : sectionFiles) {
            // The destination is relative to the export folder, so the links still work after the
            // whole folder has been moved.
            const QString destination = markdownLinkDestination(file.relativePath);
            // The leading "!" embeds a picture in the page: "a b.jpg" gives "![a
            // b.jpg](<media/images/a b.jpg>)". Audio and video become list items with an ordinary
            // link.
            if (section.type == MediaType::image) {
                lines << u"!["_s + file.fileName + u"]("_s + destination + u')';
            } else {
                lines << u"- ["_s + strings.mediaLabel(file.media, file.fileName) + u"]("_s +
                             destination + u')';
            }
        }
    }
    return joinLines(lines);
}

// Follows buildExportMarkdown() step by step, with colons after the headings in place of Markdown
// marks. A part added to one builder has to be added to the other to keep the two files equal in
// content.
QString buildExportPlainText(const DiaryEntry& entry, const QList<ExportedMediaFile>& files,
                             const AppStrings& strings) {
    QStringList lines;
    lines << orFallback(entry.title, strings.untitledEntry()) << QString();
    lines << strings.createdAtLabel() + u": "_s + createdAtText(entry);
    lines << strings.mood() + u": "_s + moodText(entry, strings);
    lines << strings.locationLabel() + u": "_s + locationText(entry, strings);
    lines << strings.tagsLabel() + u": "_s + tagsText(entry, strings);
    lines << QString() << strings.contentSectionTitle() + u':';
    lines << orFallback(entry.content, strings.emptyContentValue());

    if (const DiaryEntryAiAnalysis* analysis = shownAnalysis(entry)) {
        lines << QString() << strings.diaryAiToolsTitle() + u':';
        const QString overview = analysis->overviewText.trimmed();
        if (!overview.isEmpty()) {
            lines << strings.aiSummaryLabel() + u':' << overview << QString();
        }
        if (!analysis->suggestedTags.isEmpty()) {
            lines << strings.aiSuggestedTagsLabel() + u": "_s +
                         analysis->suggestedTags.join(u", "_s)
                  << QString();
        }
        const QString support = trimmedOptional(analysis->emotionalSupportText);
        if (!support.isEmpty()) {
            lines << strings.emotionalCompanionLabel() + u':' << support << QString();
        }
        const QString tips = trimmedOptional(analysis->questionSuggestionText);
        if (!tips.isEmpty()) lines << strings.problemSuggestionSectionTitle() + u':' << tips;
    }

    for (const auto& section : mediaSections(strings)) {
        const QList<ExportedMediaFile> sectionFiles = filesOfType(files, section.type);
        if (sectionFiles.isEmpty()) continue;
        lines << QString() << QString() << section.title + u':';
        // Paths stand here unescaped, since plain text has no link syntax that a space or bracket
        // could break.
        for (const auto& file : sectionFiles) lines << u"- "_s + file.relativePath;
    }
    return joinLines(lines);
}

}  // namespace velmora
