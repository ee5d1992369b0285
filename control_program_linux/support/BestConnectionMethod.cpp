#include "support/BestConnectionMethod.h"

BestConnectionMethod::BestConnectionMethod(QObject* parent) : QObject(parent) { timer_.setSingleShot(true); }

QPointer<BestConnectionMethod>& bestConnectionMethod() {
    static QPointer<BestConnectionMethod> selector;
    return selector;
}
