#include "foundation/brand/MyTranslator.h"

#include "foundation/brand/Brand.h"

MyTranslator::MyTranslator(QObject* parent) : QTranslator(parent) {}

QString MyTranslator::translate(const char* context, const char* sourceText, const char* disambiguation,
                                int n) const {
    QString result = QTranslator::translate(context, sourceText, disambiguation, n);
    if (result.isEmpty())
        result = QString::fromUtf8(sourceText);
    Brand::expandMacros(result);
    result.replace(QStringLiteral("Windows"), QStringLiteral("Linux"));
    return result;
}

bool MyTranslator::isEmpty() const { return false; }
