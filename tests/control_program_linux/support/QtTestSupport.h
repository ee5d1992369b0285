#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <ostream>

// Makes the one QApplication of a test program (offscreen under the harness)
// and registers the program's resources. Its arguments are the program's
// name and "--restarted-by-test", which the test programs' main takes as a
// restart: it writes its program file and its arguments, one a line, to
// $ORVEL_TEST_TMP/restarted-by-test.args and runs no tests.
void ensureQtApplication();

// How many threads of this process carry the name `name` (as /proc shows a
// thread's name: its first 15 characters).
int threadsNamed(const char* name);

// Collects every message sent through Qt's message system while it lives.
class QtMessageCapture {
public:
    QtMessageCapture();
    ~QtMessageCapture();
    QtMessageCapture(const QtMessageCapture&) = delete;
    QtMessageCapture& operator=(const QtMessageCapture&) = delete;

    const QStringList& messages() const { return messages_; }
    bool contains(const QString& text) const { return messages_.contains(text); }
    int count(const QString& text) const { return messages_.count(text); }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList messages_;
    QtMessageHandler previous_;
};

// Test failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
