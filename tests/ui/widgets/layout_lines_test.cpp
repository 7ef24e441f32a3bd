#include "ui/widgets/entry_list_preview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The lines as they come when each paragraph is laid out whole and the last
// line is elided with all the rest of its paragraph.
QStringList laidOutWhole(const QString& text, const QFont& font, qreal width, int maxLines) {
    QStringList lines;
    QString flat = text;
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    const QStringList paragraphs = flat.split(QLatin1Char('\n'));
    const QFontMetricsF metrics(font);
    for (int p = 0; p < paragraphs.size() && lines.size() < maxLines; ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        qsizetype consumed = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == maxLines) break;
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
            consumed = line.textStart() + line.textLength();
        }
        layout.endLayout();
        const bool more = consumed < paragraphs[p].size() || p + 1 < paragraphs.size();
        if (lines.size() == maxLines && more) {
            const QString last = lines.last() + paragraphs[p].mid(consumed);
            lines.last() = metrics.elidedText(last + QStringLiteral("…"), Qt::ElideRight, width);
            if (!lines.last().endsWith(QStringLiteral("…")))
                lines.last() =
                    metrics.elidedText(last + QStringLiteral(" …………"), Qt::ElideRight, width);
            break;
        }
    }
    return lines;
}

}  // namespace

// A long paragraph is laid out only as far as the lines shown reach; the lines
// are the ones the whole paragraph gives, for Latin and Chinese text, a word
// longer than a line, paragraphs short and long, and several widths.
TEST(LayoutLines, ALongParagraphGivesTheLinesItGivesWhole) {
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(15);
    const QString latin =
        QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. ");
    const QString chinese =
        QStringLiteral("今天下午我们去湖边散步，看见了一只白鹭，它站在浅水里一动不动。");
    const QString longWord = QStringLiteral("https://example.org/") + QString(300, u'x');
    const QList<QString> texts = {
        latin.repeated(120),
        chinese.repeated(200),
        latin.repeated(3) + longWord + latin.repeated(50),
        QStringLiteral("Short.\n") + chinese.repeated(80) + QStringLiteral("\n") + latin,
        latin.repeated(40) + QStringLiteral("\n\n") + latin.repeated(40),
        latin,
        longWord,
        QStringLiteral("One\tline\nand another"),
    };
    for (const QString& text : texts) {
        for (const qreal width : {90.0, 320.0, 640.0, 5000.0}) {
            for (const int maxLines : {1, 3, 10}) {
                EXPECT_EQ(layoutLines(text, font, width, maxLines),
                          laidOutWhole(text, font, width, maxLines))
                    << text.left(30).toStdString() << " at " << width << " px, " << maxLines
                    << " lines";
            }
        }
    }
}
