// The dialog's decisions without a window: input and output types, output
// names, shown names, progress lines, refusal lines, the directory lists and
// moving between directories.
#include "gui/converter_choices.h"
#include "gui/directory_lists.h"
#include "gui_test_main.h"
#include "support/temp_dir.h"

#include <QTest>

#include <fstream>

using quillary::test::TempDir;

// Lets QVariant, and with it Qt Test, carry a std::string.
Q_DECLARE_METATYPE(std::string)

class ChoicesTest : public QObject {
    Q_OBJECT
  private slots:
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // per row.
    void outputTablesMatchTheOfferedEntries_data();
    void outputTablesMatchTheOfferedEntries();
    void outputPath_data();
    void outputPath();
    void shownNameIsCutTo20();
    void progressLines_data();
    void progressLines();
    void refusedFilesSayWhatToDo_data();
    void refusedFilesSayWhatToDo();
    void listsByInputType_data();
    void listsByInputType();
    void unreadableDirectoryStillOffersAWayOut();
    void enterEntry_data();
    void enterEntry();
    void inputTypeOfANamedFile_data();
    void inputTypeOfANamedFile();
};

// input is the position in the list of input types: 0 for show files, 1 for .alq, 2 for .txt and 3
// for .csv. The formats are kept as int so that they fit a plain list column.
void ChoicesTest::outputTablesMatchTheOfferedEntries_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("extensions");
    QTest::addColumn<QList<int>>("formats");
    QTest::newRow("show file") << 0
                               << QStringList{"Ascii Light Cues (.alq)", "Ascii Light Cues (.txt)",
                                              "Comma Separated (.csv)"}
                               << QStringList{".alq", ".txt", ".csv"}
                               << QList<int>{SH_FORMAT_ALQ, SH_FORMAT_ALQ, SH_FORMAT_CSV};
    // Both text types get the same choices: neither is offered the other, since both hold the same
    // format.
    for (int alq : {1, 2})
        QTest::newRow(alq == 1 ? "alq" : "txt")
            << alq << QStringList{"Kelmar Show Files (.ksf)", "Comma Separated (.csv)"}
            << QStringList{".ksf", ".csv"} << QList<int>{SH_FORMAT_KSF, SH_FORMAT_CSV};
    QTest::newRow("csv") << 3
                         << QStringList{"Kelmar Show Files (.ksf)", "Ascii Light Cues (.alq)",
                                        "Ascii Light Cues (.txt)"}
                         << QStringList{".ksf", ".alq", ".txt"}
                         << QList<int>{SH_FORMAT_KSF, SH_FORMAT_ALQ, SH_FORMAT_ALQ};
    // An index outside the list counts as the show file.
    QTest::newRow("out of range") << 7
                                  << QStringList{"Kelmar Show Files (.ksf)",
                                                 "Ascii Light Cues (.alq)",
                                                 "Ascii Light Cues (.txt)",
                                                 "Comma Separated (.csv)"}
                                  << QStringList{".alq", ".txt", ".csv"}
                                  << QList<int>{SH_FORMAT_ALQ, SH_FORMAT_ALQ, SH_FORMAT_CSV};
}

void ChoicesTest::outputTablesMatchTheOfferedEntries() {
    QFETCH(int, input);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, extensions);
    QFETCH(QList<int>, formats);
    QStringList offered;
    for (const std::string& entry : OutputEntries(input)) offered << QString::fromStdString(entry);
    QCOMPARE(offered, entries);
    const std::vector<TB_FORMAT>& table = OutputTable(input);
    // The sizes are compared first because the loop below uses the table's positions to index the
    // expected lists.
    QCOMPARE(static_cast<qsizetype>(table.size()), extensions.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        QCOMPARE(QString(table[i].OutExt), extensions[static_cast<qsizetype>(i)]);
        QCOMPARE(static_cast<int>(table[i].FileType), formats[static_cast<qsizetype>(i)]);
    }
}

void ChoicesTest::outputPath_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("output");
    QTest::newRow("alq to ksf") << "/shows/show.alq"
                                << ".ksf"
                                << "/shows/show.ksf";
    QTest::newRow("capitals keep their name") << "/m/STICK/SHOW.KSF"
                                              << ".alq"
                                              << "/m/STICK/SHOW.alq";
    // Only the part from the last dot on is replaced, so a.b.alq keeps its a.b.
    QTest::newRow("last dot only") << "/s/a.b.alq"
                                   << ".csv"
                                   << "/s/a.b.csv";
    // The dot belongs to the folder, so the file name has no extension to replace. Such a name
    // gets .tmp, whatever extension was asked for.
    QTest::newRow("dot in a folder") << "/my.shows/plain"
                                     << ".ksf"
                                     << "/my.shows/plain.tmp";
    QTest::newRow("no dot") << "/s/plain"
                            << ".alq"
                            << "/s/plain.tmp";
    // Names from a stranger's stick stay in their folder.
    QTest::newRow("dot dot") << "/s/.."
                             << ".ksf"
                             << "/s/..ksf";
    // The usual rule applied to a name that is only a dot: everything from the last dot is cut,
    // which leaves nothing, and .ksf is added. In the row above one dot of the two remains, which
    // gives ..ksf.
    QTest::newRow("dot") << "/s/."
                         << ".ksf"
                         << "/s/.ksf";
    QTest::newRow("newline") << "/s/a\nb.alq"
                             << ".csv"
                             << "/s/a\nb.csv";
    // Control characters pass through unchanged, so the output stands beside its input under the
    // same name.
    QTest::newRow("escape") << "/s/\x1b[2J.alq"
                            << ".ksf"
                            << "/s/\x1b[2J.ksf";
    // A backslash is an ordinary character in a name here, not a separator, so nothing in front of
    // it is taken for a folder.
    QTest::newRow("backslashes") << "/s/..\\..\\x.alq"
                                 << ".ksf"
                                 << "/s/..\\..\\x.ksf";
}

void ChoicesTest::outputPath() {
    QFETCH(QString, input);
    QFETCH(QString, ext);
    QFETCH(QString, output);
    // Compared as QString so that a failure prints both texts.
    QCOMPARE(QString::fromStdString(OutputPathFor(input.toStdString(), ext.toStdString())), output);
}

// The first name has 25 characters and is cut after the twentieth, the letter t, which also drops
// its extension. The second, with nine, stays whole.
void ChoicesTest::shownNameIsCutTo20() {
    QCOMPARE(QString::fromStdString(ShownName("abcdefghijklmnopqrstu.alq")),
             QString("abcdefghijklmnopqrst"));
    QCOMPARE(QString::fromStdString(ShownName("short.alq")), QString("short.alq"));
}

void ChoicesTest::progressLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isStep");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("percent");
    // The number may be padded with blanks in front, as in the two before 40.
    QTest::newRow("reading") << "Reading show.alq:  40% complete" << true << "Reading" << 40;
    // The phase is the first word only. The file name may hold blanks itself, so the number cannot
    // be found by counting words from the front.
    QTest::newRow("name with blanks")
        << "Writing First Night.csv: 100% complete" << true << "Writing" << 100;
    QTest::newRow("no number") << "Reading show.alq: % complete" << false << "" << 0;
    // An empty line marks the end of a conversion and is not a step.
    QTest::newRow("end of conversion") << "" << false << "" << 0;
    QTest::newRow("one word") << "Reading" << false << "" << 0;
    // The digits must stand apart from the text before them.
    QTest::newRow("number glued to a word") << "Reading show.alq:x40% complete" << false << "" << 0;
}

void ChoicesTest::progressLines() {
    QFETCH(QString, line);
    QFETCH(bool, isStep);
    QFETCH(QString, phase);
    QFETCH(int, percent);
    auto step = ParseProgressLine(line.toStdString());
    QCOMPARE(step.has_value(), isStep);
    // In rows that are not steps the expected phase and percentage are mere fillers and are not
    // compared.
    if (step) {
        QCOMPARE(QString::fromStdString(step->sPhase), phase);
        QCOMPARE(step->iPercent, percent);
    }
}

void ChoicesTest::refusedFilesSayWhatToDo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("advice");
    // The same code 4 leads to two kinds of advice. A known extension in capitals gets the name to
    // rename it to, with only the extension changed; an unknown one gets the list of accepted
    // extensions.
    QTest::newRow("capitals") << "SHOW.KSF" << 4 << "rename it to SHOW.ksf";
    QTest::newRow("capital asc") << "EXPORT.ASC" << 4 << "rename it to EXPORT.asc";
    QTest::newRow("unknown") << "notes.doc" << 4 << ".alq, .txt, .asc, .ksf or .csv";
    QTest::newRow("output") << "show.alq" << 9 << "cannot be written";
    QTest::newRow("reader code") << "set.csv" << 1 << "code 1";
}

void ChoicesTest::refusedFilesSayWhatToDo() {
    QFETCH(QString, name);
    QFETCH(int, code);
    QFETCH(QString, advice);
    QString line = QString::fromStdString(NotConvertedLine(name.toStdString(), code));
    QVERIFY2(line.startsWith("'" + name + "' not converted: "), qPrintable(line));
    QVERIFY2(line.contains(advice), qPrintable(line));
    // A refusal has to stay a single line.
    QVERIFY(!line.contains('\n'));
}

namespace {

// A directory of every kind of entry the lists tell apart.
void FillShowFolder(const std::string& dir) {
    // plain.csv is a file, whereas set.csv and OLD.CSV below are folders. The difference matters
    // because a csv set is a folder, so the plain file must appear in no list. The hidden names
    // must not appear either.
    for (const char* file : {"show.ksf", "SHOW2.KSF", "a.alq", "b.ASC", "c.txt", "notes.doc",
                             "plain.csv", ".hidden.alq", "noext"})
        std::ofstream(dir + "/" + file) << "x";
    for (const char* sub : {"set.csv", "OLD.CSV", "sub", ".config", "my.shows"})
        std::filesystem::create_directory(dir + "/" + sub);
}

// As a QStringList the result can be compared with the expected column by QCOMPARE.
QStringList Q(const std::vector<std::string>& list) {
    QStringList out;
    for (const std::string& s : list) out << QString::fromStdString(s);
    return out;
}

} // namespace

void ChoicesTest::listsByInputType_data() {
    QTest::addColumn<int>("input");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("directories");
    // The root and home drives come first, then the parent, then the subfolders sorted without
    // regard to case: OLD.CSV falls between my.shows and set.csv. Sorted by byte value it would
    // come before both.
    const QStringList allDirs = {"[-/-]",     "[-~-]",     "[..]", "[my.shows]",
                                 "[OLD.CSV]", "[set.csv]", "[sub]"};
    // Case is ignored both in matching the extension and in sorting; by byte value SHOW2.KSF would
    // come first.
    QTest::newRow("show files, any case") << 0 << QStringList{"show.ksf", "SHOW2.KSF"} << allDirs;
    QTest::newRow("alq and asc") << 1 << QStringList{"a.alq", "b.ASC"} << allDirs;
    QTest::newRow("txt") << 2 << QStringList{"c.txt"} << allDirs;
    // For csv input the folders ending in .csv move from the directory list to the file list, so
    // that a set is picked like a file and not entered.
    QTest::newRow("csv sets as files")
        << 3 << QStringList{"OLD.CSV", "set.csv"}
        << QStringList{"[-/-]", "[-~-]", "[..]", "[my.shows]", "[sub]"};
}

void ChoicesTest::listsByInputType() {
    QFETCH(int, input);
    QFETCH(QStringList, files);
    QFETCH(QStringList, directories);
    TempDir dir;
    FillShowFolder(dir.Path());
    // The path is given with a slash at its end, as everywhere in these tests.
    auto lists = quillary::ListDirectory(dir.Path() + "/", input, "/home/me", {});
    QVERIFY(lists.readable);
    QCOMPARE(Q(lists.files), files);
    QCOMPARE(Q(lists.directories), directories);
}

void ChoicesTest::unreadableDirectoryStillOffersAWayOut() {
    auto lists = quillary::ListDirectory("/no/such/folder/", 1, "/home/me", {});
    // readable tells a folder that could not be read from an empty one. The drives and the parent
    // are still listed, so the user can leave.
    QVERIFY(!lists.readable);
    QVERIFY(lists.files.empty());
    QCOMPARE(Q(lists.directories), (QStringList{"[-/-]", "[-~-]", "[..]"}));
}

void ChoicesTest::enterEntry_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("next");
    QTest::newRow("parent") << "/a/b/"
                            << "[..]"
                            << "/a/";
    QTest::newRow("parent of a top folder") << "/a/"
                                            << "[..]"
                                            << "/";
    // The root is its own parent, so going up from there changes nothing.
    QTest::newRow("parent of the root") << "/"
                                        << "[..]"
                                        << "/";
    QTest::newRow("subfolder") << "/a/"
                               << "[b c]"
                               << "/a/b c/";
    QTest::newRow("root drive") << "/a/b/"
                                << "[-/-]"
                                << "/";
    QTest::newRow("home drive") << "/a/"
                                << "[-~-]"
                                << "/home/me/";
    // The path between the marks is taken as it stands, whatever the current folder, and a slash
    // is added.
    QTest::newRow("medium") << "/a/"
                            << "[-/media/me/STICK-]"
                            << "/media/me/STICK/";
    // What stands between the dashes is neither a path from the root nor the home sign, so this is
    // a subfolder called -x- and not a drive.
    QTest::newRow("folder named like a drive") << "/a/"
                                               << "[-x-]"
                                               << "/a/-x-/";
    // Without brackets the text is no list entry, and no folder results.
    QTest::newRow("not an entry") << "/a/"
                                  << "b"
                                  << "";
}

void ChoicesTest::enterEntry() {
    QFETCH(QString, current);
    QFETCH(QString, entry);
    QFETCH(QString, next);
    auto result = quillary::EnterEntry(current.toStdString(), entry.toStdString(), "/home/me");
    // A missing result becomes a null QString, which compares equal to the empty text in the
    // table.
    QCOMPARE(result ? QString::fromStdString(*result) : QString(), next);
}

void ChoicesTest::inputTypeOfANamedFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::newRow("show file") << "SHOW.KSF" << 0;
    QTest::newRow("alq") << "a.alq" << 1;
    // .asc shares index 1 with .alq, just as both appear in the same file list.
    QTest::newRow("asc") << "a.asc" << 1;
    QTest::newRow("txt") << "a.txt" << 2;
    // The type is judged from the name alone; no such folder exists here.
    QTest::newRow("csv set") << "First Night.csv" << 3;
    QTest::newRow("other") << "a.doc" << -1;
}

void ChoicesTest::inputTypeOfANamedFile() {
    QFETCH(QString, name);
    QFETCH(int, index);
    // No match is an empty optional, turned into -1 because that cannot be a list position.
    QCOMPARE(InputTypeOfName(name.toStdString()).value_or(-1), index);
}

int main(int argc, char** argv) {
    // These tests need no application class of their own, so only the test class is named.
    return quillary::test::RunGuiTest<ChoicesTest>(argc, argv);
}

#include "converter_choices_test.moc"
