/*
 * Checks that the #include lines of a source tree keep to the folder table of Layers.txt.
 * includesUnder reads the tree into a graph of files; foldersOf and modulesOf fold that graph into
 * coarser ones, where circles can show that no single file has. findingsUnder runs the checks on
 * these graphs and returns each fault as a line of text, so an empty list means a pass. The same
 * function judges the real sources and the small trees that faultsAreFound writes to disk. The
 * table must list a folder after those it uses, as diagramOf reads it in one pass.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// The module that holds the document record: nothing it reaches may reach it again.
const QString Record = QStringLiteral("documents/model/Document");

// src/Layers.txt: each folder of code and the folders it may use directly.
struct Layers
{
    QStringList folders; // in the table's order, bottom first
    // Direct uses only; usableBy works out the rest. A name that is used but has no line of its
    // own reads as a folder that uses nothing.
    QMap<QString, QStringList> uses;
};

// Reads lines such as "search: platform/widgets platform/text", which gives the folder "search"
// with two uses. A malformed line ends the test program, so no check runs on a table read by half.
Layers layersIn(const QString &table)
{
    Layers layers;
    for (const QString &line : table.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        // Catches both a line without a colon (-1) and one with nothing before it (0).
        if (colon <= 0)
            qFatal("Not a folder and its uses: %s", qPrintable(line));
        // The name is taken up to the colon as it stands, so the colon must follow it directly: a
        // space between them would become part of the name.
        const QString folder = trimmed.left(colon);
        layers.folders << folder;
        // Skipping empty parts drops the blank after the colon, and gives "platform/text:" an
        // entry with an empty list.
        layers.uses[folder] = trimmed.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return layers;
}

QString readText(const QString &path)
{
    QFile file(path);
    // Opened without the Text flag, so line ends arrive as they are in the file.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Can't read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// Everything `folder` may use: the folders it names, what those name, and so on.
QSet<QString> usableBy(const Layers &layers, const QString &folder)
{
    QSet<QString> usable;
    // Starts from the folder's uses and not the folder itself, which gets into the result only if
    // the table leads back to it.
    QStringList next = layers.uses.value(folder);
    while (!next.isEmpty()) {
        const QString used = next.takeLast();
        // Following each name once keeps shared uses from being walked again and lets the loop end
        // even if the table has a circle.
        if (!usable.contains(used)) {
            usable.insert(used);
            next << layers.uses.value(used);
        }
    }
    return usable;
}

// Each folder a step above the highest folder it uses, from the top down, with its uses:
// the diagram the code map shows.
QString diagramOf(const Layers &layers)
{
    QMap<QString, int> level;
    int top = 0;
    for (const QString &folder : layers.folders) {
        int own = 0;
        // A used folder that has no level yet counts as 0, which is why the table's order matters.
        // In the table of faultsAreFound, platform/desktop gets 0, platform/widgets 1, search 2,
        // documents/window 3, app 4 and "." 5.
        for (const QString &used : layers.uses.value(folder))
            own = std::max(own, level.value(used) + 1);
        level[folder] = own;
        top = std::max(top, own);
    }
    QString diagram;
    for (int i = top; i >= 0; --i) {
        // Going through the folders again for each level keeps those of one level in the table's
        // order, so the drawing is the same on each run.
        for (const QString &folder : layers.folders) {
            if (level.value(folder) != i)
                continue;
            // The width of -20 pads the name on the right, so the arrows line up; a longer name is
            // not cut.
            QString line = QStringLiteral("%1  %2").arg(i).arg(folder, -20);
            if (!layers.uses.value(folder).isEmpty())
                line
                    += QStringLiteral("-> ") + layers.uses.value(folder).join(QStringLiteral(", "));
            // Trimming removes the padding after a folder that uses nothing, which leaves "0
            // platform/text" without blanks at the end.
            diagram += line.trimmed() + QLatin1Char('\n');
        }
    }
    return diagram;
}

using Graph = QMap<QString, QSet<QString>>;

// The folder a file belongs to: the longest folder of the table that holds it, or else the top
// folder under src/ ("." for a file right in src/).
QString folderOf(const Layers &layers, const QString &file)
{
    QString best;
    for (const QString &folder : layers.folders) {
        // The added slash keeps a folder "app" from claiming "apple/x.cpp". The size test lets the
        // deeper of two nested folders win, whatever their order in the table.
        if (file.startsWith(folder + QLatin1Char('/')) && folder.size() > best.size())
            best = folder;
    }
    if (!best.isEmpty())
        return best;
    // "main.cpp" has one part and gives "."; "platform/P.cpp" gives "platform", which
    // layerBreaches then reports if the table lists only the folders below it.
    const QStringList parts = file.split(QLatin1Char('/'));
    return parts.size() < 2 ? QStringLiteral(".") : parts.first();
}

// Each C++ file under `root` (paths relative to it) with the files of the tree it includes, in
// quotes or angle brackets alike (the compiler finds both on the include path). An include names
// a path from `root` or from the including file's folder; one found in neither (a generated or a
// system header) is not part of the tree.
Graph includesUnder(const QString &root)
{
    // With MultilineOption the ^ matches at each line's start, so an include after // is not
    // taken. Blanks around the # are allowed, as in "#  include".
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^\">]+)[\">]"),
        QRegularExpression::MultilineOption);
    const QDir top(root);
    Graph graph;
    QDirIterator it(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = top.relativeFilePath(path);
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly))
            qFatal("Can't read %s", qPrintable(path));
        // Makes the entry even for a file that includes nothing: layerBreaches goes through the
        // keys, and such a file must still have its folder checked.
        QSet<QString> &includes = graph[file];
        const QString text = QString::fromUtf8(source.readAll());
        for (const QRegularExpressionMatch &match : include.globalMatch(text)) {
            const QString name = match.captured(1);
            const QString besides = QFileInfo(path).dir().filePath(name);
            // The root is tried first, then the including file's folder: "D.h" in
            // documents/window/D.cpp becomes "documents/window/D.h". Cleaning the path removes
            // "../" steps, so that a file has one name in the graph however it is included.
            if (top.exists(name))
                includes.insert(QDir::cleanPath(name));
            else if (QFileInfo::exists(besides))
                includes.insert(top.relativeFilePath(QDir::cleanPath(besides)));
        }
    }
    return graph;
}

Graph foldersOf(const Layers &layers, const Graph &files)
{
    Graph folders;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString from = folderOf(layers, it.key());
        QSet<QString> &includes = folders[from];
        for (const QString &file : it.value()) {
            // Includes inside a folder are dropped, or nearly every folder would count as a circle
            // with itself.
            if (folderOf(layers, file) != from)
                includes.insert(folderOf(layers, file));
        }
    }
    return folders;
}

// The graph of modules: a .h with its .cpp is one module, named by its path without the suffix.
Graph modulesOf(const Graph &files)
{
    const auto module = [](const QString &file) { return file.left(file.lastIndexOf('.')); };
    Graph modules;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // A header and its source give the same key, so their includes are joined in one set.
        QSet<QString> &includes = modules[module(it.key())];
        for (const QString &file : it.value()) {
            // Leaves out a source including its own header, which would otherwise make a circle of
            // one module.
            if (module(file) != module(it.key()))
                includes.insert(module(file));
        }
    }
    return modules;
}

// Every module reached from `from` by following includes, `from` itself left out unless a
// circle leads back to it.
QSet<QString> reachedFrom(const Graph &graph, const QString &from)
{
    QSet<QString> reached;
    // Starts from what `from` includes, without marking `from` as reached. Finding it in the
    // result therefore proves a circle, which findingsUnder relies on. An unknown module gives an
    // empty set.
    QStringList next = graph.value(from).values();
    while (!next.isEmpty()) {
        const QString node = next.takeLast();
        if (!reached.contains(node)) {
            reached.insert(node);
            next << graph.value(node).values();
        }
    }
    return reached;
}

// One circle of the graph as "a -> b -> a", or "" when it has none.
QString circleIn(const Graph &graph)
{
    // Unvisited must stay first: value() returns it for a node that has no entry yet. OnPath marks
    // the nodes between the start and the current one, Done those from which no circle was found.
    enum class State { Unvisited, OnPath, Done };
    QMap<QString, State> state;
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &node) -> QString {
        state[node] = State::OnPath;
        path.append(node);
        QStringList next = graph.value(node).values();
        // A QSet has no fixed order; sorting makes the search report the same circle on each run,
        // so that the tests can compare its text.
        next.sort();
        for (const QString &to : std::as_const(next)) {
            // Meeting a node of the current path closes a circle. With the path A, B, C and an
            // include of A, the result is "A -> B -> C -> A"; nodes that only lead up to the
            // circle are cut off by mid().
            if (state.value(to) == State::OnPath) {
                const QStringList circle = path.mid(path.indexOf(to)) << to;
                return circle.join(QLatin1String(" -> "));
            }
            if (state.value(to) == State::Unvisited) {
                if (QString found = visit(to); !found.isEmpty())
                    return found;
            }
        }
        // Nothing below this node led back to the path, so it leaves the path and is not searched
        // again.
        path.removeLast();
        state[node] = State::Done;
        return {};
    };
    // Parts of the graph may be unconnected, so each key not yet visited starts a search. The
    // map's sorted keys decide where a circle's text begins.
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        if (state.value(it.key()) == State::Unvisited) {
            if (QString found = visit(it.key()); !found.isEmpty())
                return found;
        }
    }
    return {};
}

// Every include that leaves its folder for one the folder may not use, and every file of a
// folder the table does not list.
QStringList layerBreaches(const Layers &layers, const Graph &files)
{
    QStringList breaches;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString from = folderOf(layers, it.key());
        // A file of an unlisted folder gives this one finding, and its includes are not judged, as
        // there are no uses to hold them against.
        if (!layers.folders.contains(from)) {
            breaches << it.key() + QStringLiteral(": the folder has no layer");
            continue;
        }
        const QSet<QString> usable = usableBy(layers, from);
        for (const QString &file : it.value()) {
            const QString to = folderOf(layers, file);
            // A target in an unlisted folder is a breach too, since it can't be among the usable
            // ones unless the table names it as a use.
            if (to != from && !usable.contains(to))
                breaches << it.key() + QStringLiteral(" includes ") + file;
        }
    }
    // The includes come out of a set in any order; sorted findings can be compared with an
    // expected list.
    breaches.sort();
    return breaches;
}

// Everything wrong with the includes under `root`, one finding a line.
QStringList findingsUnder(const QString &root, const Layers &layers)
{
    const Graph files = includesUnder(root);
    QStringList findings = layerBreaches(layers, files);
    if (const QString circle = circleIn(files); !circle.isEmpty())
        findings << QStringLiteral("files include each other: ") + circle;
    // Folders can form a circle where files do not: app/F.cpp includes a header of
    // documents/window, while documents/window/D.cpp includes one of app.
    if (const QString circle = circleIn(foldersOf(layers, files)); !circle.isEmpty())
        findings << QStringLiteral("folders include each other: ") + circle;
    const Graph modules = modulesOf(files);
    // Only a circle through the record's module is a finding here; circles among other modules
    // pass unless their files or folders form one.
    if (reachedFrom(modules, Record).contains(Record))
        findings << QStringLiteral("the record's module is in a circle of modules");
    return findings;
}

} // namespace

using Files = QMap<QString, QString>;

// Qt Test runs the private slots as tests. The first three read the real tree and its documents;
// faultsAreFound runs once for each row of faultsAreFound_data, which is tied to it by the _data
// ending.
class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    void sourcesKeepTheLayers();
    void recordReachesNoWindow();
    void codeMapDrawsTheLayers();
    void faultsAreFound_data();
    void faultsAreFound();
};

namespace {

Layers programLayers()
{
    // PELWICK_SOURCE_DIR must be a string literal set by the build, because it is joined to the
    // file name at compile time.
    return layersIn(readText(QStringLiteral(PELWICK_SOURCE_DIR "/Layers.txt")));
}

} // namespace

// A wrong directory would give an empty graph, and so no findings; the first check keeps that from
// passing as success.
void tst_Layers::sourcesKeepTheLayers()
{
    const Graph files = includesUnder(QStringLiteral(PELWICK_SOURCE_DIR));
    // The check reads the real tree: the frame's own header is among its includes.
    QVERIFY(files.value(QStringLiteral("app/frmMDI.cpp")).contains(QStringLiteral("app/frmMDI.h")));
    const QStringList findings = findingsUnder(QStringLiteral(PELWICK_SOURCE_DIR), programLayers());
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
}

// Works on modules and not files, so that what Document.cpp includes counts as well as what its
// header does.
void tst_Layers::recordReachesNoWindow()
{
    const Graph modules = modulesOf(includesUnder(QStringLiteral(PELWICK_SOURCE_DIR)));
    // An unknown name reaches nothing, so without this check a renamed record would pass the loop
    // below.
    QVERIFY(modules.contains(Record));
    const QSet<QString> reached = reachedFrom(modules, Record);
    const QStringList windows = {"documents/window/frmNotePad", "documents/window/StatusBar",
        "documents/window/DocumentFrame", "platform/widgets/MessageBox", "app/frmMDI"};
    for (const QString &window : windows) {
        // Likewise a renamed window would never be reached; this makes the list follow the tree.
        QVERIFY2(modules.contains(window), qPrintable(window));
        QVERIFY2(!reached.contains(window), qPrintable(window));
    }
}

void tst_Layers::codeMapDrawsTheLayers()
{
    const QString map = readText(QStringLiteral(PELWICK_SOURCE_DIR "/../docs/ARCHITECTURE.md"));
    // The marker takes in the opening fence and its line break, so the text after it starts with
    // the diagram's first line. It must match exactly, line feeds included.
    const QString begin = QStringLiteral("<!-- layers: drawn from src/Layers.txt -->\n```\n");
    const qsizetype start = map.indexOf(begin);
    QVERIFY2(start >= 0, "The code map has no diagram of the layers");
    const qsizetype from = start + begin.size();
    const QString drawn = map.mid(from, map.indexOf(QStringLiteral("```"), from) - from);
    const QString diagram = diagramOf(programLayers());
    // The message holds the whole expected diagram, ready to be put into the document when the
    // table changes.
    QVERIFY2(drawn == diagram, qPrintable(QStringLiteral("The code map should show:\n") + diagram));
}

void tst_Layers::faultsAreFound_data()
{
    // The column names and types must match those that faultsAreFound fetches.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("findings");

    const QString platformHeader = QStringLiteral("platform/text/P.h");
    // Also covers a file right under the root, an include found beside its file, blanks after the
    // # and two headers that are not in the tree.
    QTest::newRow("layers kept") << Files {{"main.cpp", "#include \"app/F.h\"\n"},
        {"app/F.h", "#include \"documents/window/D.h\"\n#include \"generated.h\"\n"},
        {"documents/window/D.h", "#include \"search/S.h\"\n"},
        {"documents/window/D.cpp", "#include \"D.h\"\n#include <QString>\n"},
        {"search/S.h", "#  include \"platform/text/P.h\"\n"}, {platformHeader, ""}}
                                 << QStringList();
    QTest::newRow("platform above itself")
        << Files {{"platform/text/P.cpp", "#include \"app/F.h\"\n"}, {"app/F.h", ""}}
        << QStringList {"platform/text/P.cpp includes app/F.h"};
    // recent may use platform/widgets and, through it, platform/desktop, but not documents/window,
    // which stands above it.
    QTest::newRow("angle brackets") << Files {{"recent/R.cpp", "#include <documents/window/D.h>\n"},
        {"documents/window/D.h", ""}}
                                    << QStringList {"recent/R.cpp includes documents/window/D.h"};
    QTest::newRow("widgets use the desktop") << Files {
        {"platform/widgets/W.cpp", "#include \"platform/desktop/S.h\"\n"},
        {"platform/desktop/S.h", ""}} << QStringList();
    QTest::newRow("desktop uses widgets")
        << Files {{"platform/desktop/S.cpp", "#include \"platform/widgets/W.h\"\n"},
               {"platform/widgets/W.h", ""}}
        << QStringList {"platform/desktop/S.cpp includes platform/widgets/W.h"};
    QTest::newRow("wings beside each other")
        << Files {{"platform/text/T.cpp", "#include <platform/files/F.h>\n"},
               {"platform/files/F.h", ""}}
        << QStringList {"platform/text/T.cpp includes platform/files/F.h"};
    QTest::newRow("document wings beside each other")
        << Files {{"documents/model/M.cpp", "#include \"documents/marks/K.h\"\n"},
               {"documents/marks/K.h", ""}}
        << QStringList {"documents/model/M.cpp includes documents/marks/K.h"};
    // documents/window does not name platform/files; it may use it because documents/model does.
    QTest::newRow("what a used wing uses") << Files {
        {"documents/window/W.cpp", "#include \"platform/files/F.h\"\n"},
        {"platform/files/F.h", ""}} << QStringList();
    QTest::newRow("file right in platform") << Files {
        {"platform/P.cpp", ""}} << QStringList {"platform/P.cpp: the folder has no layer"};
    QTest::newRow("file right in documents") << Files {
        {"documents/D.cpp", ""}} << QStringList {"documents/D.cpp: the folder has no layer"};
    QTest::newRow("upward") << Files {{"recent/R.cpp", "#include \"documents/window/D.h\"\n"},
        {"documents/window/D.h", ""}}
                            << QStringList {"recent/R.cpp includes documents/window/D.h"};
    QTest::newRow("sideways") << Files {{"search/S.cpp", "#include \"toolbar/T.h\"\n"},
        {"toolbar/T.h", ""}} << QStringList {"search/S.cpp includes toolbar/T.h"};
    QTest::newRow("folder of no layer") << Files {{"extra/E.cpp", "#include \"platform/P.h\"\n"},
        {platformHeader, ""}} << QStringList {"extra/E.cpp: the folder has no layer"};
    // Mixes paths from the root with names beside the file; the circle is found only if both lead
    // to the same keys. All is in one folder, so no other check reports anything.
    QTest::newRow("headers in a circle")
        << Files {{"documents/window/A.h", "#include \"documents/window/B.h\"\n"},
               {"documents/window/B.h", "#include \"C.h\"\n"},
               {"documents/window/C.h", "#include \"A.h\"\n"}}
        << QStringList {"files include each other: documents/window/A.h -> "
                        "documents/window/B.h -> documents/window/C.h -> documents/window/A.h"};
    // No file is in a circle here. Two findings are expected, the breach first, in the order
    // findingsUnder adds them.
    QTest::newRow("folders in a circle")
        << Files {{"app/F.cpp", "#include \"documents/window/D.h\"\n"},
               {"documents/window/D.cpp", "#include \"app/G.h\"\n"}, {"documents/window/D.h", ""},
               {"app/G.h", ""}}
        << QStringList {"documents/window/D.cpp includes app/G.h",
               "folders include each other: app -> documents/window -> app"};
    // The circle shows only once Changes.h and Changes.cpp are one module: Document.h includes the
    // header, and the source includes Document.h.
    QTest::newRow("the record in a circle of modules")
        << Files {{"documents/model/Document.h", "#include \"documents/model/Changes.h\"\n"},
               {"documents/model/Changes.h", ""},
               {"documents/model/Changes.cpp", "#include \"documents/model/Document.h\"\n"}}
        << QStringList {"the record's module is in a circle of modules"};
}

void tst_Layers::faultsAreFound()
{
    QFETCH(Files, files);
    QFETCH(QStringList, findings);
    // A table of the program's shape, small enough to read beside the rows above.
    const Layers layers = layersIn(QStringLiteral("platform/text:\nplatform/files:\n"
                                                  "platform/desktop:\n"
                                                  "platform/widgets: platform/desktop\n"
                                                  "search: platform/widgets platform/text\n"
                                                  "toolbar: platform/widgets\n"
                                                  "recent: platform/widgets\n"
                                                  "documents/model: platform/files\n"
                                                  "documents/marks: platform/text\n"
                                                  "documents/window: documents/model "
                                                  "documents/marks search toolbar recent\n"
                                                  "app: documents/window\n.: app\n"));
    // The folder and its files are removed when this object goes, also when a failed check returns
    // early.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // An empty file passes, as 0 bytes are written of 0. The file is closed at the end of each
        // round, so its contents are on disk before findingsUnder reads them.
        QVERIFY(file.write(it.value().toUtf8()) == it.value().toUtf8().size());
    }
    QCOMPARE(findingsUnder(root.path(), layers), findings);
}

// The tests need no application object, as they only read and write files and compare text.
QTEST_APPLESS_MAIN(tst_Layers)

#include "tst_layers.moc"
