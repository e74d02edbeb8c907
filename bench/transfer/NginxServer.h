#pragma once

// A web server for the transfer benchmark: Debian's nginx, started as a child on a free
// port of 127.0.0.1 with the test authority's server certificate, a configuration and a
// document root in a folder of the caller. It listens on loopback only. Its access log
// names the connection of every request, so a run can tell how many TCP connections it
// opened.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>
#include <unistd.h>

class NginxServer {
public:
    // What the access log says about the requests since a mark.
    struct Requests {
        int requests = 0;
        int connections = 0;
        int failed = 0; // answers other than 200 and 206
    };

    ~NginxServer() { stop(); }

    static QString program()
    {
        for (const QString& candidate : { QStringLiteral("/usr/sbin/nginx"), QStringLiteral("/usr/bin/nginx") }) {
            if (QFile::exists(candidate))
                return candidate;
        }
        return QStandardPaths::findExecutable(QStringLiteral("nginx"));
    }

    // folder: private and empty; the document root is folder + "/www".
    bool start(const QString& folder, const QString& certFile, const QString& keyFile)
    {
        const QString nginx = program();
        if (nginx.isEmpty()) {
            std::fprintf(stderr, "nginx is not installed (scripts/setup installs nginx-light)\n");
            return false;
        }
        mFolder = folder;
        for (const char* sub : { "www", "temp", "logs" })
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
        mPort = freePort();
        if (mPort == 0)
            return false;
        mAccessLog = folder + QStringLiteral("/logs/access.log");
        if (!writeConfig(certFile, keyFile))
            return false;
        mProcess.setProcessChannelMode(QProcess::ForwardedChannels);
        mProcess.start(nginx, { QStringLiteral("-p"), folder + QLatin1Char('/'), QStringLiteral("-c"),
                                folder + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
                                folder + QStringLiteral("/logs/error.log") });
        if (!mProcess.waitForStarted(10000)) {
            std::fprintf(stderr, "nginx did not start: %s\n", qPrintable(mProcess.errorString()));
            return false;
        }
        // Ready once it accepts on its port.
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (mProcess.state() != QProcess::Running)
                break;
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), mPort);
            if (probe.waitForConnected(100)) {
                probe.abort();
                return true;
            }
            QThread::msleep(50);
        }
        std::fprintf(stderr, "nginx does not answer on 127.0.0.1:%u (see %s/logs/error.log)\n", unsigned(mPort),
                     qPrintable(folder));
        stop();
        return false;
    }

    void stop()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        // SIGTERM to the master this object started: a fast shutdown of it and its workers.
        mProcess.terminate();
        if (!mProcess.waitForFinished(10000)) {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

    quint16 port() const { return mPort; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(mPort); }
    QString documentRoot() const { return mFolder + QStringLiteral("/www"); }

    // Where the access log ends now.
    qint64 mark() const { return QFileInfo(mAccessLog).size(); }

    // The requests for paths under prefix logged after the mark. nginx logs a request
    // after it has sent the answer, so the caller leaves it a moment after its last transfer.
    Requests since(qint64 mark, const QByteArray& prefix) const
    {
        Requests result;
        QFile log(mAccessLog);
        if (!log.open(QIODevice::ReadOnly) || !log.seek(mark))
            return result;
        QSet<QByteArray> connections;
        for (const QByteArray& line : log.readAll().split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split(' ');
            if (fields.size() < 4 || !fields.at(3).startsWith(prefix))
                continue;
            ++result.requests;
            connections.insert(fields.at(0));
            if (fields.at(2) != "200" && fields.at(2) != "206")
                ++result.failed;
        }
        result.connections = connections.size();
        return result;
    }

private:
    static quint16 freePort()
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            std::fprintf(stderr, "no free port on 127.0.0.1: %s\n", qPrintable(server.errorString()));
            return 0;
        }
        return server.serverPort();
    }

    bool writeConfig(const QString& certFile, const QString& keyFile)
    {
        // As root, nginx would hand its workers to an unprivileged user that cannot read the
        // private folder; they stay with the user that runs the benchmark.
        const QByteArray user = geteuid() == 0 ? QByteArrayLiteral("user root root;\n") : QByteArray();
        const QByteArray temp = QFile::encodeName(mFolder + QStringLiteral("/temp"));
        QByteArray config = user
            + "daemon off;\n"
              "master_process on;\n"
              "worker_processes auto;\n"
              "pid "
            + QFile::encodeName(mFolder) + "/nginx.pid;\n"
            + "error_log " + QFile::encodeName(mFolder) + "/logs/error.log warn;\n"
            + "events { worker_connections 1024; }\n"
              "http {\n"
              "    default_type application/octet-stream;\n"
              "    sendfile on;\n"
              "    tcp_nopush on;\n"
              "    keepalive_timeout 65;\n"
              "    log_format conn '$connection $connection_requests $status $uri';\n"
              "    access_log "
            + QFile::encodeName(mAccessLog) + " conn;\n"
            + "    client_body_temp_path " + temp + "/body;\n"
            + "    proxy_temp_path " + temp + "/proxy;\n"
            + "    fastcgi_temp_path " + temp + "/fastcgi;\n"
            + "    uwsgi_temp_path " + temp + "/uwsgi;\n"
            + "    scgi_temp_path " + temp + "/scgi;\n"
            + "    server {\n"
              "        listen 127.0.0.1:"
            + QByteArray::number(mPort) + " ssl;\n"
            + "        ssl_certificate " + QFile::encodeName(certFile) + ";\n"
            + "        ssl_certificate_key " + QFile::encodeName(keyFile) + ";\n"
            + "        ssl_protocols TLSv1.2 TLSv1.3;\n"
              "        root "
            + QFile::encodeName(documentRoot()) + ";\n"
            + "        location / { }\n"
              "    }\n"
              "}\n";
        QFile file(mFolder + QStringLiteral("/nginx.conf"));
        if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
            std::fprintf(stderr, "cannot write the nginx configuration\n");
            return false;
        }
        return true;
    }

    QString mFolder;
    QString mAccessLog;
    quint16 mPort = 0;
    QProcess mProcess;
};
