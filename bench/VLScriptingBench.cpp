// Reading a long feed through the scripting service: its Items, then every item's Title, each a call of
// its own over a private session bus, against as many property reads from a trivial object on the same
// connection. Finding objects by path must stay cheap next to the bus itself (goal: at most twice as long).
//
// Run: build/bench/velmor_bench --benchmark_filter=ScriptItemTitles
#include "VLPodcastBenchSupport.h"

#include "app/VLScriptingService.h"
#include "model/VLFeed.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

using namespace VLPodcastBench;

// A session bus of the benchmark's own, killed with its daemon when the run ends.
class ScriptingBenchBus
{
public:
    ScriptingBenchBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~ScriptingBenchBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("velmor-bench-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("velmor-bench-client"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool isRunning() const { return !m_address.isEmpty(); }
    QDBusConnection service() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("velmor-bench-service"));
    }
    QDBusConnection client() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("velmor-bench-client"));
    }

private:
    QProcess m_daemon;
    QString m_address;
};

// The trivial object: one text property.
class TrivialScriptObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.kestrevane.VelmorBench.Trivial")
    Q_PROPERTY(QString Title READ title)

public:
    QString title() const { return QStringLiteral("Title"); }
};

const QString BenchPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

// One property read, answered while the call waits (the service lives in this thread).
QVariant readProperty(QDBusConnection &client, const QString &service, const QString &path, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, BenchPropertiesInterface, QStringLiteral("Get"));
    call << QString() << name;
    const QDBusMessage answer = client.call(call, QDBus::BlockWithGui);
    return answer.arguments().value(0).value<QDBusVariant>().variant();
}

void BM_ScriptItemTitles(benchmark::State &state)
{
    const VLPodcastLibraryGenerator *generator = generatorFor(state);
    if (!generator)
        return;
    OpenPodcastLibrary library(*generator);
    const std::shared_ptr<VLFeed> feed = library.loadedFeed(state);
    if (!feed)
        return;
    ScriptingBenchBus bus;
    if (!bus.isRunning()) {
        state.SkipWithError("dbus-daemon did not start.");
        return;
    }
    qDBusRegisterMetaType<QList<QDBusObjectPath>>();
    VLScriptingService service([] { return nullptr; });
    QDBusConnection serviceConnection = bus.service();
    TrivialScriptObject trivial;
    const QString trivialPath = QStringLiteral("/bench/trivial");
    if (!service.registerOn(serviceConnection) ||
        !serviceConnection.registerObject(trivialPath, &trivial, QDBusConnection::ExportAllProperties)) {
        state.SkipWithError("The objects could not be served.");
        return;
    }
    QDBusConnection client = bus.client();
    const QString feedPath = VLScriptingService::ApplicationPath + QStringLiteral("/feed/") +
                             QString(feed->libraryObjectIdentifier()).replace(u'-', u'_');
    const bool scripted = state.range(1) == 1;
    const QString serviceName = serviceConnection.baseService();
    qsizetype calls = 0;
    for (auto _ : state) {
        calls = 0;
        if (scripted) {
            const auto items = qdbus_cast<QList<QDBusObjectPath>>(
                readProperty(client, VLScriptingService::ServiceName, feedPath, QStringLiteral("Items")));
            ++calls;
            for (const QDBusObjectPath &item : items) {
                benchmark::DoNotOptimize(
                    readProperty(client, VLScriptingService::ServiceName, item.path(), QStringLiteral("Title")));
                ++calls;
            }
        } else {
            for (qsizetype index = 0; index <= feed->countOfItems(); ++index) {
                benchmark::DoNotOptimize(readProperty(client, serviceName, trivialPath, QStringLiteral("Title")));
                ++calls;
            }
        }
    }
    if (calls != feed->countOfItems() + 1)
        state.SkipWithError("Not every call was answered.");
    state.counters["calls"] = double(calls);
    service.unregister();
}

} // namespace

// Second argument 1: the scripting service's feed and items; 0: the trivial object.
BENCHMARK(BM_ScriptItemTitles)->Args({5000, 1})->Args({5000, 0})->Iterations(3)->Unit(benchmark::kMillisecond);

#include "VLScriptingBench.moc"
