#include "core/export/export_names.h"

#include "core/localization/app_strings.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace velmora {
namespace {

constexpr qsizetype kTitlePartLimit = 48;

// A cut between the two halves of a surrogate pair would leave a lone
// surrogate, which becomes a replacement character or an invalid name.
QString cutKeepingSurrogatePairs(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    qsizetype end = limit;
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate()) --end;
    return text.left(end);
}

// Whether the expressions below would change anything but the ends. Most
// names pass untouched, and for a diary of thousands of files the expressions
// cost as much as copying the small ones. Any white space but a lone space
// takes the long way, which covers every kind the expression collapses.
bool needsCleaning(const QString& name) {
    bool previousWasSpace = false;
    for (const QChar c : name) {
        switch (c.unicode()) {
            case u'<':
            case u'>':
            case u':':
            case u'"':
            case u'/':
            case u'\\':
            case u'|':
            case u'?':
            case u'*':
                return true;
            default:
                break;
        }
        const bool space = c.isSpace();
        if (space && (c != u' ' || previousWasSpace)) return true;
        previousWasSpace = space;
    }
    return false;
}

}  // namespace

QString sanitizeFileName(const QString& name) {
    if (!needsCleaning(name)) return name.trimmed();
    static const QRegularExpression forbidden(uR"([<>:"/\\|?*])"_s);
    static const QRegularExpression whiteSpace(u"\\s+"_s);
    QString cleaned = name;
    cleaned.replace(forbidden, u" "_s);
    cleaned.replace(whiteSpace, u" "_s);
    return cleaned.trimmed();
}

QString exportDirectoryName(const QDateTime& createdAt, const QString& title,
                            const AppStrings& strings) {
    const QString trimmed = title.trimmed();
    QString titlePart = sanitizeFileName(trimmed.isEmpty() ? strings.untitledEntry() : trimmed);
    titlePart.replace(u' ', u'_');
    if (titlePart.isEmpty()) titlePart = u"entry"_s;
    titlePart = cutKeepingSurrogatePairs(titlePart, kTitlePartLimit);
    const QString day = QLocale::c().toString(createdAt.toLocalTime().date(), u"yyyy-MM-dd"_s);
    return day + u'_' + titlePart;
}

QString exportMediaSubfolder(MediaType type) {
    switch (type) {
        case MediaType::image:
            return u"images"_s;
        case MediaType::audio:
            return u"audio"_s;
        case MediaType::video:
            return u"video"_s;
    }
    return u"images"_s;
}

QString exportRelativePath(const QString& subfolder, const QString& fileName) {
    return u"media/"_s + subfolder + u'/' + fileName;
}

QString uniqueExportFileName(const QString& sourcePath, const QString& subfolder,
                             const QSet<QString>& usedRelativePaths) {
    const QString baseName = QFileInfo(sourcePath).fileName();
    // A name whose only dot is its first character (".jpg") has no extension.
    const qsizetype dot = baseName.lastIndexOf(u'.');
    const QString extension = dot > 0 ? baseName.mid(dot) : QString();
    QString stem = sanitizeFileName(dot > 0 ? baseName.left(dot) : baseName);
    if (stem.isEmpty()) stem = u"file"_s;

    QString candidate = stem + extension;
    for (int number = 2; usedRelativePaths.contains(exportRelativePath(subfolder, candidate));
         ++number) {
        candidate = stem + u'_' + QString::number(number) + extension;
    }
    return candidate;
}

}  // namespace velmora
