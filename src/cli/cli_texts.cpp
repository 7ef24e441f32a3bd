/*
 * Builds the command line's own messages as Chinese or English text. Each method hands both
 * wordings to pick(), which chooses by the flag set at construction, so one object speaks one
 * language throughout. Nothing is printed here: execute() in command_line.cpp writes the returned
 * texts, and its writer adds the final line break. Messages that name a value append it after the
 * chosen wording, unchanged and without quotes.
 */
#include "cli/cli_texts.h"

namespace velmora::cli {

// The adjacent literals join into two long strings, and the comma after the last Chinese line is
// what separates the languages. Both halves list the same commands and options, so a new command
// needs its lines in each. The last line of each half has no line break because the writer adds
// one.
QString CliTexts::help() const {
    return pick(
        u"用法：velmora [命令] [选项]\n"
        u"不带命令时打开日记窗口。\n"
        u"\n"
        u"命令：\n"
        u"  list [--trash] [--json]        列出日记（最新在前；--trash 列出垃圾桶）\n"
        u"  show <id> [--json]             显示一篇日记\n"
        u"  add --title T [--content C] [--mood ID] [--tag T]... [--location L] [--image FILE]...\n"
        u"                                 新建日记，输出其 id\n"
        u"  export-entry <id> <目录>        导出一篇日记，输出导出的目录\n"
        u"  export-package <目录>           导出迁移包，输出迁移包的目录\n"
        u"  import-package <目录> --yes     用迁移包替换本机日记，输出导入的篇数\n"
        u"  trash <id>                     移入垃圾桶\n"
        u"  restore <id>                   从垃圾桶恢复\n"
        u"  analyze <id> [--save]          AI 分析日记，输出 JSON；--save 同时保存到日记\n"
        u"  search <词语>... [--trash] [--json]\n"
        u"                                 搜索日记（标题、正文、标签、地点、心情与 AI 文字），\n"
        u"                                 以 list 的形式输出；词语原样匹配，须全部出现\n"
        u"  on-this-day [--date yyyy-MM-dd] [--json]\n"
        u"                                 往年今日写下的日记（最近的年份在前）\n"
        u"  stats [--year YYYY] [--json]   一年的每月心情、写作天数、连续天数和常用标签\n"
        u"\n"
        u"选项：\n"
        u"  --lang zh|en                   输出与导出所用的语言\n"
        u"  --help                         显示本帮助\n"
        u"  --version                      显示版本\n"
        u"\n"
        u"退出状态：0 成功，1 失败，2 用法错误。",
        u"Usage: velmora [command] [options]\n"
        u"Without a command, the diary's window opens.\n"
        u"\n"
        u"Commands:\n"
        u"  list [--trash] [--json]        list entries, newest first (--trash: the trash)\n"
        u"  show <id> [--json]             show one entry\n"
        u"  add --title T [--content C] [--mood ID] [--tag T]... [--location L] [--image FILE]...\n"
        u"                                 write a new entry and print its id\n"
        u"  export-entry <id> <folder>     export one entry and print the folder made\n"
        u"  export-package <folder>        export the whole diary as a migration package\n"
        u"                                 and print the package folder\n"
        u"  import-package <folder> --yes  replace this diary with a migration package's\n"
        u"                                 and print the number of entries imported\n"
        u"  trash <id>                     move an entry to the trash\n"
        u"  restore <id>                   restore an entry from the trash\n"
        u"  analyze <id> [--save]          AI analysis as JSON; --save also stores it\n"
        u"  search <words>... [--trash] [--json]\n"
        u"                                 entries holding every word (title, text, tags,\n"
        u"                                 place, mood, AI texts), printed as list prints\n"
        u"  on-this-day [--date yyyy-MM-dd] [--json]\n"
        u"                                 entries written on this day in earlier years\n"
        u"  stats [--year YYYY] [--json]   a year's moods by month, days written, streaks\n"
        u"                                 and top tags\n"
        u"\n"
        u"Options:\n"
        u"  --lang zh|en                   language of printed texts and exports\n"
        u"  --help                         show this help\n"
        u"  --version                      show the version\n"
        u"\n"
        u"Exit status: 0 success, 1 failure, 2 wrong usage.");
}

// Follows the specific message after a usage error, and stands alone when no command word was
// given. It stays on one line so the error above it remains easy to see.
QString CliTexts::usageHint() const {
    return pick(u"用法：velmora [命令] [选项]；运行 velmora --help 查看所有命令。",
                u"Usage: velmora [command] [options]; run velmora --help for the commands.");
}

// The English wording ends in a space because the value follows directly; the Chinese one ends in
// a full-width colon and needs none. The other messages that end in a value keep the same pattern.
QString CliTexts::unknownCommand(const QString& command) const {
    return pick(u"未知命令：", u"Unknown command: ") + command;
}

QString CliTexts::unknownOption(const QString& option) const {
    return pick(u"未知选项：", u"Unknown option: ") + option;
}

QString CliTexts::missingValue(const QString& option) const {
    return pick(u"选项缺少值：", u"Missing value for option: ") + option;
}

QString CliTexts::wrongArgumentCount(const QString& command) const {
    return pick(u"参数个数不对：", u"Wrong number of arguments for: ") + command;
}

QString CliTexts::missingTitle() const {
    return pick(u"add 需要 --title。", u"add needs --title.");
}

// The rejected value cannot choose the language of this message, so the wording follows the
// setting or the system. With --lang=fr the English text reads "--lang takes zh or en: fr".
QString CliTexts::badLanguage(const QString& value) const {
    return pick(u"--lang 只接受 zh 或 en：", u"--lang takes zh or en: ") + value;
}

// Assembled from three separately picked pieces around the two inserted values. With id "x" and
// known ids "a" and "b" the English result is "Unknown mood: x (known: a, b)". The ids are not
// translated, since they are what --mood takes.
QString CliTexts::unknownMood(const QString& id, const QStringList& known) const {
    return pick(u"未知心情：", u"Unknown mood: ") + id + pick(u"（可用：", u" (known: ") +
           known.join(QStringLiteral(", ")) + pick(u"）", u")");
}

// This wording names no place, while the next two say whether the diary list or the trash was
// searched. Choose the one that matches the lookup, or the user is sent to the wrong place.
QString CliTexts::noEntry(const QString& id) const {
    return pick(u"没有这篇日记：", u"No entry with the id ") + id;
}

QString CliTexts::noActiveEntry(const QString& id) const {
    return pick(u"日记列表中没有这篇日记：", u"No entry in the diary with the id ") + id;
}

QString CliTexts::noTrashedEntry(const QString& id) const {
    return pick(u"垃圾桶中没有这篇日记：", u"No entry in the trash with the id ") + id;
}

// Used when the lock is held elsewhere, so closing the other window or waiting can help. A lock
// file that cannot be written gets the next text instead, because retrying alone would not help
// there.
QString CliTexts::dataFolderBusy() const {
    return pick(u"日记正在被打开的窗口或另一个命令使用，暂时不能修改。请关闭后重试。",
                u"The diary is open in its window or being changed by another command; "
                u"close it and try again.");
}

QString CliTexts::dataFolderNotWritable() const {
    return pick(u"日记文件夹无法写入，日记没有被修改。请检查文件夹的权限和磁盘空间。",
                u"The diary folder cannot be written, so the diary was not changed; check the "
                u"folder's permissions and the free disk space.");
}

// The count stands between two halves of one sentence, and the Chinese bracket opened in the first
// half closes in the second, so edit both halves together. With 12 the English text begins
// "Importing replaces all 12 entries". The caller's count has to include trashed entries, as both
// wordings say so.
QString CliTexts::importNeedsConfirmation(int entryCount) const {
    // QString::number ignores the locale, so 1200 appears as plain digits without a group
    // separator.
    const QString count = QString::number(entryCount);
    return pick(u"导入会用迁移包替换本机的全部日记（", u"Importing replaces all ") + count +
           pick(u" 篇，含垃圾桶中的），设置保留。确认请加 --yes 再运行。",
                u" entries of this diary (the trash included) with the package's; settings "
                u"stay. Run it again with --yes to go ahead.");
}

QString CliTexts::badDate(const QString& value) const {
    return pick(u"--date 需要 yyyy-MM-dd 形式的日期：", u"--date takes a date as yyyy-MM-dd: ") +
           value;
}

QString CliTexts::badYear(const QString& value) const {
    return pick(u"--year 需要四位数的年份：", u"--year takes a four-digit year: ") + value;
}

}  // namespace velmora::cli
