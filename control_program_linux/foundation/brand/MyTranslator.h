#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QTranslator>

// The application's translator: every text it hands out, translated or not,
// has its brand macros expanded and "Windows" replaced by "Linux".
class MyTranslator : public QTranslator {
    Q_OBJECT
public:
    explicit MyTranslator(QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    // It answers every request even with no language file loaded, so the
    // application must treat it as a full translator.
    bool isEmpty() const override;

private:
    // A text comes out the same for as long as the language file and the
    // brand values stay, and expanding the macros costs more than all else
    // a text does: the many texts the window builds are each made once.
    mutable QMutex cacheLock_;
    mutable QHash<QByteArray, QString> cache_;
    mutable int cacheMacroVersion_ = -1;
};
