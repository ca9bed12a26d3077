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

// The folders of src/ from the bottom up. A folder may include its own files and those of the
// layers below it, never a folder beside it or above it. "" is src/ itself (main.cpp). The
// platform layer is split into wings, each a folder of its own: only the window controls use
// another wing (the desktop's screen scale).
const QList<QStringList> Layers = {
    {QStringLiteral("platform/text"), QStringLiteral("platform/files"),
        QStringLiteral("platform/desktop"), QStringLiteral("resources")},
    {QStringLiteral("platform/widgets")},
    {QStringLiteral("about"), QStringLiteral("recent"), QStringLiteral("search"),
        QStringLiteral("toolbar")},
    {QStringLiteral("documents")},
    {QStringLiteral("app")},
    {QString()},
};

using Graph = QMap<QString, QSet<QString>>;

// The folder a file belongs to: the top folder under src/, or the wing for the platform layer.
QString folderOf(const QString &file)
{
    const QStringList parts = file.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return QString();
    if (parts.first() == QLatin1String("platform") && parts.size() > 2)
        return parts.at(0) + QLatin1Char('/') + parts.at(1);
    return parts.first();
}

int layerOf(const QString &folder)
{
    for (int i = 0; i < Layers.size(); ++i) {
        if (Layers.at(i).contains(folder))
            return i;
    }
    return -1;
}

// Each C++ file under `root` (paths relative to it) with the files of the tree it includes, in
// quotes or angle brackets alike (the compiler finds both on the include path). An include names
// a path from `root` or from the including file's folder; one found in neither (a generated or a
// system header) is not part of the tree.
Graph includesUnder(const QString &root)
{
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
        QSet<QString> &includes = graph[file];
        const QString text = QString::fromUtf8(source.readAll());
        for (const QRegularExpressionMatch &match : include.globalMatch(text)) {
            const QString name = match.captured(1);
            const QString besides = QFileInfo(path).dir().filePath(name);
            if (top.exists(name))
                includes.insert(QDir::cleanPath(name));
            else if (QFileInfo::exists(besides))
                includes.insert(top.relativeFilePath(QDir::cleanPath(besides)));
        }
    }
    return graph;
}

Graph foldersOf(const Graph &files)
{
    Graph folders;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QSet<QString> &includes = folders[folderOf(it.key())];
        for (const QString &file : it.value()) {
            if (folderOf(file) != folderOf(it.key()))
                includes.insert(folderOf(file));
        }
    }
    return folders;
}

// One circle of the graph as "a -> b -> a", or "" when it has none.
QString circleIn(const Graph &graph)
{
    enum class State { Unvisited, OnPath, Done };
    QMap<QString, State> state;
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &node) -> QString {
        state[node] = State::OnPath;
        path.append(node);
        QStringList next = graph.value(node).values();
        next.sort();
        for (const QString &to : std::as_const(next)) {
            if (state.value(to) == State::OnPath) {
                const QStringList circle = path.mid(path.indexOf(to)) << to;
                return circle.join(QLatin1String(" -> "));
            }
            if (state.value(to) == State::Unvisited) {
                if (QString found = visit(to); !found.isEmpty())
                    return found;
            }
        }
        path.removeLast();
        state[node] = State::Done;
        return {};
    };
    for (auto it = graph.cbegin(); it != graph.cend(); ++it) {
        if (state.value(it.key()) == State::Unvisited) {
            if (QString found = visit(it.key()); !found.isEmpty())
                return found;
        }
    }
    return {};
}

// Every include that leaves its folder for one beside or above it, or for a folder of no layer.
QStringList layerBreaches(const Graph &files)
{
    QStringList breaches;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString from = folderOf(it.key());
        if (layerOf(from) < 0) {
            breaches << it.key() + QStringLiteral(": the folder has no layer");
            continue;
        }
        for (const QString &file : it.value()) {
            const QString to = folderOf(file);
            if (to != from && layerOf(to) >= layerOf(from))
                breaches << it.key() + QStringLiteral(" includes ") + file;
        }
    }
    breaches.sort();
    return breaches;
}

// Everything wrong with the includes under `root`, one finding a line.
QStringList findingsUnder(const QString &root)
{
    const Graph files = includesUnder(root);
    QStringList findings = layerBreaches(files);
    if (const QString circle = circleIn(files); !circle.isEmpty())
        findings << QStringLiteral("files include each other: ") + circle;
    if (const QString circle = circleIn(foldersOf(files)); !circle.isEmpty())
        findings << QStringLiteral("folders include each other: ") + circle;
    return findings;
}

} // namespace

using Files = QMap<QString, QString>;

class tst_Layers : public QObject
{
    Q_OBJECT

private slots:
    void sourcesKeepTheLayers();
    void faultsAreFound_data();
    void faultsAreFound();
};

void tst_Layers::sourcesKeepTheLayers()
{
    const Graph files = includesUnder(QStringLiteral(PELWICK_SOURCE_DIR));
    // The check reads the real tree: the frame's own header is among its includes.
    QVERIFY(files.value(QStringLiteral("app/frmMDI.cpp")).contains(QStringLiteral("app/frmMDI.h")));
    const QStringList findings = findingsUnder(QStringLiteral(PELWICK_SOURCE_DIR));
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
}

void tst_Layers::faultsAreFound_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("findings");

    const QString platformHeader = QStringLiteral("platform/text/P.h");
    QTest::newRow("layers kept") << Files {{"main.cpp", "#include \"app/F.h\"\n"},
        {"app/F.h", "#include \"documents/D.h\"\n#include \"generated.h\"\n"},
        {"documents/D.h", "#include \"search/S.h\"\n"},
        {"documents/D.cpp", "#include \"D.h\"\n#include <QString>\n"},
        {"search/S.h", "#  include \"platform/text/P.h\"\n"}, {platformHeader, ""}}
                                 << QStringList();
    QTest::newRow("platform above itself")
        << Files {{"platform/text/P.cpp", "#include \"app/F.h\"\n"}, {"app/F.h", ""}}
        << QStringList {"platform/text/P.cpp includes app/F.h"};
    QTest::newRow("angle brackets") << Files {{"recent/R.cpp", "#include <documents/D.h>\n"},
        {"documents/D.h", ""}} << QStringList {"recent/R.cpp includes documents/D.h"};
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
    QTest::newRow("file right in platform") << Files {
        {"platform/P.cpp", ""}} << QStringList {"platform/P.cpp: the folder has no layer"};
    QTest::newRow("upward") << Files {{"recent/R.cpp", "#include \"documents/D.h\"\n"},
        {"documents/D.h", ""}}
                            << QStringList {"recent/R.cpp includes documents/D.h"};
    QTest::newRow("sideways") << Files {{"search/S.cpp", "#include \"toolbar/T.h\"\n"},
        {"toolbar/T.h", ""}} << QStringList {"search/S.cpp includes toolbar/T.h"};
    QTest::newRow("folder of no layer") << Files {{"extra/E.cpp", "#include \"platform/P.h\"\n"},
        {platformHeader, ""}} << QStringList {"extra/E.cpp: the folder has no layer"};
    QTest::newRow("headers in a circle")
        << Files {{"documents/A.h", "#include \"documents/B.h\"\n"},
               {"documents/B.h", "#include \"C.h\"\n"}, {"documents/C.h", "#include \"A.h\"\n"}}
        << QStringList {"files include each other: documents/A.h -> documents/B.h -> "
                        "documents/C.h -> documents/A.h"};
    QTest::newRow("folders in a circle")
        << Files {{"app/F.cpp", "#include \"documents/D.h\"\n"},
               {"documents/D.cpp", "#include \"app/G.h\"\n"}, {"documents/D.h", ""},
               {"app/G.h", ""}}
        << QStringList {"documents/D.cpp includes app/G.h",
               "folders include each other: app -> documents -> app"};
}

void tst_Layers::faultsAreFound()
{
    QFETCH(Files, files);
    QFETCH(QStringList, findings);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = root.filePath(it.key());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(it.value().toUtf8()) == it.value().toUtf8().size());
    }
    QCOMPARE(findingsUnder(root.path()), findings);
}

QTEST_APPLESS_MAIN(tst_Layers)

#include "tst_layers.moc"
