// Connection parameters and the best-connection race against the test web
// service's echo page: dead, slow, wrong and right routes on 127.0.0.1.

#include "SiteService.h"
#include "SiteTestSupport.h"

#include "foundation/store/ProgDataFile.h"
#include "support/BestConnectionMethod.h"
#include "support/ScopedEnv.h"

#include <QNetworkProxy>

namespace {

// A key of 32 hex digits that the test service packs and unpacks with.
const QString kKey = QStringLiteral("00112233445566778899aabbccddeeff");

class ConnectionRaceTest : public SiteTest {
protected:
    // One service runs for the whole suite. Each test tells its requests apart by the echo log's
    // size before and after.
    static void SetUpTestSuite() {
        SiteTest::SetUpTestSuite();
        site_ = new SiteService(kKey);
    }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
        SiteTest::TearDownTestSuite();
    }

    // No saved route and no proxy are left over, so each race starts from the white list alone.
    void SetUp() override {
        forgetSavedRoute();
        saveProxySettings(ProxyConfig());
    }

    static void forgetSavedRoute() {
        for (const char* key : {"SiteInterfaceParams_ps", "SiteInterfaceParams_connType", "SiteInterfaceParams_urls"}) {
            removeSetting(key);
        }
    }
    // The ProgDataFile store writes the white list that the race reads its routes from.
    static void setWhiteList(const QStringList& urls) {
        ProgDataFile record;
        record.setWhiteListUrls(urls);
    }
    // This URL points at a port with nothing listening, so its probe fails.
    static QString dead() { return QStringLiteral("http://127.0.0.1:%1/guirq").arg(closedPort()); }

    // Runs a race to its end (or until the time given) and returns its state.
    static int race(BestConnectionMethod& selector, int* callbacks = nullptr) {
        selector.whenReady([callbacks] {
            if (callbacks != nullptr) {
                ++*callbacks;
            }
        });
        // The wait ends at BestKnown or any later state in the enum's order, so a race that ends
        // without a winner also returns.
        waitUntil([&] { return selector.state() >= BestConnectionMethod::BestKnown; });
        return selector.state();
    }

    static SiteService* site_;
    // The routes come from the stored white list, not from the override
    // the harness sets for every other test.
    ScopedEnv noOverride_{"SITE_TAVO_URL", nullptr};
};

SiteService* ConnectionRaceTest::site_ = nullptr;

TEST_F(ConnectionRaceTest, ParameterConstructorsAndText) {
    const SiteInterfaceParams urls(QStringList{"https://a.example.invalid/guirq", "https://b.example.invalid/x"});
    // A URL-only constructor sets no connection type and no proxy, and its text shows an empty
    // "Params =".
    EXPECT_TRUE(urls.connectionSequence.empty());
    EXPECT_EQ(urls.proxy, ProxyConfig());
    EXPECT_FALSE(urls.noHexCheck);
    EXPECT_EQ(urls.toString(), "Params =  urls =  {https://a.example.invalid/guirq, https://b.example.invalid/x, },");

    const ProxyConfig stored{2, "127.0.0.1", 1080, "u", "p"};
    saveProxySettings(stored);
    // Type 4 (qt_net alone) ignores the stored proxy. Type 12 adds inet_proxy and takes the stored
    // proxy. The texts show 12 as qt_net plus inet_proxy and 9 as morvprx plus inet_proxy, so
    // inet_proxy is 8, qt_net is 4 and morvprx is 1.
    const SiteInterfaceParams direct(4, "https://a.example.invalid/guirq");
    EXPECT_EQ(direct.proxy, ProxyConfig());
    const SiteInterfaceParams proxied(12, "https://a.example.invalid/guirq");
    EXPECT_EQ(proxied.proxy, stored);
    EXPECT_EQ(proxied.toString(),
              "Params = connection seq{qt_net,inet_proxy,}, urls =  {https://a.example.invalid/guirq, },");
    EXPECT_EQ(SiteInterfaceParams(9, "u").toString(), "Params = connection seq{morvprx,inet_proxy,}, urls =  {u, },");
}

// With the variable unset or empty, the default order is morvprx with proxy, qt_net with proxy,
// morvprx alone, then qt_net alone. Any non-empty value, even "no", keeps only the morvprx types 9
// and 1.
TEST_F(ConnectionRaceTest, DefaultSequence) {
    struct Case {
        const char* value;
        std::vector<std::uint32_t> sequence;
    };
    const Case cases[] = {
        {nullptr, {9, 12, 1, 4}},
        {"", {9, 12, 1, 4}},
        {"1", {9, 1}},
        {"no", {9, 1}},
    };
    for (const Case& c : cases) {
        // ScopedEnv restores the variable when each case ends, so the cases do not affect each
        // other.
        ScopedEnv only("SITE_TAVO_MORVPRX_ONLY", c.value);
        EXPECT_EQ(SiteInterfaceParams::defaults().connectionSequence, c.sequence) << (c.value ? c.value : "unset");
    }
}

TEST_F(ConnectionRaceTest, SavedRouteIsUsedOnlyWithinTheWhiteList) {
    const QString right = site_->url("/guirq");
    setWhiteList({"main::" + right});
    // Saving a route writes three settings: the proxy flag, the connection type and the URL list.
    SiteInterfaceParams(12, right).save();
    EXPECT_EQ(setting("SiteInterfaceParams_ps").toBool(), false);
    EXPECT_EQ(setting("SiteInterfaceParams_connType").toUInt(), 12u);
    EXPECT_EQ(setting("SiteInterfaceParams_urls").toStringList(), QStringList{right});

    SiteInterfaceParams loaded;
    // Loading gives back the single saved type and URL, because that URL is on the white list.
    EXPECT_TRUE(loaded.load());
    EXPECT_EQ(loaded.connectionSequence, std::vector<std::uint32_t>{12});
    EXPECT_EQ(loaded.urls, QStringList{right});
    {
        // When SITE_TAVO_URL names another site, the saved route is not used.
        ScopedEnv site("SITE_TAVO_URL", "http://127.0.0.1:1/guirq");
        EXPECT_FALSE(SiteInterfaceParams().load());
    }
    // A route written into the settings by hand, to a host off the list.
    setSetting("SiteInterfaceParams_urls", QStringList{"https://elsewhere.example.invalid/guirq"});
    // A URL off the white list, a connection type of 0 or no saved route at all each make load()
    // fail.
    EXPECT_FALSE(SiteInterfaceParams().load());
    setSetting("SiteInterfaceParams_urls", QStringList{right});
    setSetting("SiteInterfaceParams_connType", 0);
    EXPECT_FALSE(SiteInterfaceParams().load());
    forgetSavedRoute();
    EXPECT_FALSE(SiteInterfaceParams().load());
}

// One dead route, one slow, one right: the right one wins and is saved, the
// slow one's late echo is dropped; the next start probes the winner alone.
TEST_F(ConnectionRaceTest, RightRouteWinsAndIsProbedFirstNextTime) {
    // The slow route answers after a 700 ms delay and the right route answers at once. Together
    // with a dead route, all three go on the white list.
    const QString slow = site_->url("/delay-700/guirq");
    const QString right = site_->url("/tositetavo.php");
    setWhiteList({"main::" + slow, dead(), right});
    const int echoesBefore = site_->echoLog().size();

    QtMessageCapture capture;
    int callbacks = 0;
    {
        BestConnectionMethod selector(nullptr);
        // No best route is known before the race has run.
        EXPECT_FALSE(selector.bestParams());
        EXPECT_EQ(race(selector, &callbacks), BestConnectionMethod::BestKnown);
        EXPECT_EQ(callbacks, 1);
        const std::optional<SiteInterfaceParams> best = selector.bestParams();
        ASSERT_TRUE(best);
        EXPECT_EQ(best->urls, QStringList{right});
        EXPECT_EQ(best->connectionSequence, std::vector<std::uint32_t>{4});
        EXPECT_FALSE(best->noHexCheck);
        // A callback given once the best route is known runs at once.
        selector.whenReady([&callbacks] { ++callbacks; });
        // The earlier callback ran once, when the winner was found. The one just given ran at
        // once, making 2.
        EXPECT_EQ(callbacks, 2);
        // Waiting for every repeater to be deleted lets the slow probe's late answer arrive while
        // the selector still exists.
        EXPECT_TRUE(waitUntil([] { return SiteRequestRepeater::liveCount() == 0; }));
    }
    EXPECT_TRUE(anyMessageContains(capture, "...but result will be ignored, it is late"));
    EXPECT_EQ(setting("SiteInterfaceParams_urls").toStringList(), QStringList{right});
    EXPECT_EQ(setting("SiteInterfaceParams_connType").toUInt(), 4u);
    EXPECT_EQ(site_->echoLog().mid(echoesBefore).size(), 2);
    // Each probe asks for revecho.php in its route's directory: /delay-700/guirq becomes
    // /delay-700/revecho.php and /tositetavo.php becomes /revecho.php. The dead route adds no
    // echo.
    EXPECT_TRUE(site_->echoLog().contains("/delay-700/revecho.php"));
    EXPECT_TRUE(site_->echoLog().contains("/revecho.php"));

    const int echoesAfterFirst = site_->echoLog().size();
    BestConnectionMethod nextStart(nullptr);
    EXPECT_EQ(race(nextStart), BestConnectionMethod::BestKnown);
    // On the next start only the saved winner is probed: one echo, and no race against the other
    // routes.
    EXPECT_EQ(site_->echoLog().mid(echoesAfterFirst), QStringList{"/revecho.php"});
    ASSERT_TRUE(nextStart.bestParams());
    EXPECT_EQ(nextStart.bestParams()->urls, QStringList{right});
}

TEST_F(ConnectionRaceTest, SavedRouteThatNeverAnswersGivesWayToAll) {
    const QString hanging = site_->url("/delay-60000/guirq");
    const QString right = site_->url("/guirq");
    setWhiteList({"main::" + hanging, right});
    // The saved route waits 60 s before answering, far past the race's limit.
    SiteInterfaceParams(4, hanging).save();

    BestConnectionMethod selector(nullptr);
    selector.whenReady([] {});
    EXPECT_EQ(selector.state(), BestConnectionMethod::ProbingSaved);
    // The race probes the saved route first, under a timer set to kRaceTimeoutMs.
    EXPECT_EQ(selector.timer()->interval(), BestConnectionMethod::kRaceTimeoutMs);
    // The race's own time limit, shortened.
    selector.timer()->start(100);
    // When the shortened timer runs out, the race probes every route, and the right one wins and
    // replaces the saved route.
    ASSERT_TRUE(waitUntil([&] { return selector.state() == BestConnectionMethod::BestKnown; }));
    EXPECT_EQ(selector.bestParams()->urls, QStringList{right});
    EXPECT_EQ(setting("SiteInterfaceParams_urls").toStringList(), QStringList{right});
    // The dropped probe ends with its transfer time-out and is deleted then.
}

// There is never a saved route here, so each race starts in ProbingAll. It must end in NoResult
// within 5 s, run no callback and save nothing.
TEST_F(ConnectionRaceTest, RacesWithoutAWinner) {
    struct Case {
        const char* what;
        QStringList whiteList;
        bool shortenTimer;
    };
    // Three ways to lose: nothing listens; the echo comes back unreversed; no answer arrives
    // before the shortened timer runs out.
    const Case cases[] = {
        {"all dead", {dead(), dead()}, false},
        {"echo not reversed", {site_->url("/noreverse/guirq")}, false},
        {"no answer within the time limit", {site_->url("/delay-60000/guirq")}, true},
    };
    for (const Case& c : cases) {
        setWhiteList(c.whiteList);
        BestConnectionMethod selector(nullptr);
        int callbacks = 0;
        selector.whenReady([&callbacks] { ++callbacks; });
        EXPECT_EQ(selector.state(), BestConnectionMethod::ProbingAll) << c.what;
        if (c.shortenTimer) {
            selector.timer()->start(100);
        }
        EXPECT_TRUE(waitUntil([&] { return selector.state() == BestConnectionMethod::NoResult; }, 5000)) << c.what;
        EXPECT_FALSE(selector.bestParams()) << c.what;
        EXPECT_EQ(callbacks, 0) << c.what;
        // Without a route every request is refused.
        ReplyReceiver receiver;
        // An empty bestParams() makes sendToSite refuse at once, before anything is sent.
        EXPECT_FALSE(
            SiteInterface::sendToSite(pb::SendToSiteInfo(), &receiver, SLOT(gotReply()), selector.bestParams()));
        EXPECT_FALSE(setting("SiteInterfaceParams_urls").isValid()) << c.what;
    }
}

TEST_F(ConnectionRaceTest, ProbesGoThroughTheUsersProxy) {
    // The web service is the user's HTTP proxy here. Qt never proxies a
    // loopback host, so the target is 0.0.0.0, which is this machine too
    // and given as the user's own address.
    saveProxySettings(ProxyConfig{1, "127.0.0.1", site_->port(), QString(), QString()});
    // The target port is closed and SITE_TAVO_URL_ONLY limits the race to this one URL. The probe
    // can therefore only succeed through the proxy, which is the test service.
    const QString target = QStringLiteral("http://0.0.0.0:%1/guirq").arg(closedPort());
    ScopedEnv site("SITE_TAVO_URL", target.toLatin1().constData());
    ScopedEnv only("SITE_TAVO_URL_ONLY", "1");
    const int echoesBefore = site_->echoLog().size();
    BestConnectionMethod selector(nullptr);
    ASSERT_EQ(race(selector), BestConnectionMethod::BestKnown);
    // The winning type 12 is qt_net with inet_proxy, and it carries the stored proxy's port.
    EXPECT_EQ(selector.bestParams()->connectionSequence, std::vector<std::uint32_t>{12});
    EXPECT_EQ(selector.bestParams()->proxy.port, site_->port());
    EXPECT_EQ(site_->echoLog().mid(echoesBefore), QStringList{"proxy /revecho.php"});
    // The proxy flag is saved as true for this route, unlike the direct saves above.
    EXPECT_EQ(setting("SiteInterfaceParams_ps").toBool(), true);
    saveProxySettings(ProxyConfig());
    // Qt's application-wide proxy is reset as well, so later tests do not send through it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy());
}

}  // namespace
