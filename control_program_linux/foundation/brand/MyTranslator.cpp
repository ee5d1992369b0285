/*
 * Wraps QTranslator so that every answer passes through Brand::expandMacros and a swap of
 * "Windows" for "Linux". Results are cached per request under a mutex, and the cache is cleared
 * whenever Brand's macro version changes.
 */
#include "foundation/brand/MyTranslator.h"

#include "foundation/brand/Brand.h"

MyTranslator::MyTranslator(QObject* parent) : QTranslator(parent) {}

QString MyTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                int n) const {
    QByteArray key(context);
    // NUL separators keep ("ab","c") and ("a","bc") as distinct keys; n is part of the key because
    // plural forms differ.
    key.append('\0').append(sourceText).append('\0').append(disambiguation).append('\0').append(QByteArray::number(n));
    // The language file is loaded before the translator is installed; the
    // brand values can be set again.
    const int macroVersion = Brand::macroTableVersion();
    {
        QMutexLocker lock(&cacheLock_);
        if (cacheMacroVersion_ != macroVersion) {
            cache_.clear();
            cacheMacroVersion_ = macroVersion;
        }
        const auto cached = cache_.constFind(key);
        if (cached != cache_.constEnd())
            return *cached;
    }
    QString result = QTranslator::translate(context, sourceText, disambiguation, n);
    if (result.isEmpty())
        result = QString::fromUtf8(sourceText);
    Brand::expandMacros(result);
    result.replace(QStringLiteral("Windows"), QStringLiteral("Linux"));
    QMutexLocker lock(&cacheLock_);
    // The lock is released during translation, so the result is stored only if no refill has
    // changed the version in the meantime.
    if (cacheMacroVersion_ == macroVersion)
        cache_.insert(key, result);
    return result;
}

bool MyTranslator::isEmpty() const { return false; }
