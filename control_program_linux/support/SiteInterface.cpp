#include "support/SiteInterface.h"

SiteInterface::SiteInterface(QObject* parent) : QObject(parent) {}

SiteInterface& SiteInterface::instance() {
    static SiteInterface client(nullptr);
    return client;
}
