// The site client against the test web service on 127.0.0.1, which packs and
// unpacks with code of its own: envelopes, the exchange both ways, the
// repeater's answer checks, proxies, certificates and time-outs.

#include "SiteService.h"
#include "SiteTestSupport.h"

#include "foundation/engine/OrvelqvLibSingleton.h"
#include "foundation/store/ProgDataFile.h"
#include "support/ScopedEnv.h"

#include <QDate>
#include <QJsonArray>
#include <QNetworkProxy>
#include <QRegularExpression>

namespace {

// This key mixes upper and lower case, so the log check below must compare without regard to case.
const QString kKey = QStringLiteral("0F1e2D3c4B5a69788796a5B4c3D2e1F0");
const QString kKeySetting = QStringLiteral("SiteInterface_siteKey");
// The service is started with these proxy credentials. ThroughTheUsersProxy stores the same user
// and password.
const char* kProxyAuth = "proxyuser:proxy-secret";
// The non-ASCII text checks that the description reaches the service unchanged in UTF-8.
const QString kDescription = QStringLiteral("Der Bildschirm bleibt schwarz — ½ der Zeit");

class SiteClientTest : public SiteTest {
protected:
    // The key setting is written before the service starts, so the client and the service pack
    // with the same key.
    static void SetUpTestSuite() {
        SiteTest::SetUpTestSuite();
        setSetting(kKeySetting, kKey);
        site_ = new SiteService(kKey, {"--proxy-auth", kProxyAuth});
    }
    static void TearDownTestSuite() {
        delete site_;
        site_ = nullptr;
        SiteTest::TearDownTestSuite();
    }
    // Each test starts with the service answering with a request number. Cases that need another
    // answer set it themselves.
    void SetUp() override { site_->setReply(QJsonObject{{"mode", "number"}}); }

    // These direct parameters use qt_net alone, so no stored proxy is used.
    static SiteInterfaceParams direct(const QString& url) { return SiteInterfaceParams(ConnectionType::qt_net, url); }

    // Sends and waits for the receiver's slot; the caller deletes the repeater.
    static SiteRequestRepeater* exchange(const pb::SendToSiteInfo& info, const SiteInterfaceParams& params,
                                         ReplyReceiver& receiver) {
        // Exactly one slot call is expected. The repeater is taken from the receiver, and the
        // caller must delete it.
        EXPECT_TRUE(SiteInterface::sendToSite(info, &receiver, SLOT(gotReply()), params));
        EXPECT_TRUE(waitUntil([&] { return receiver.calls > 0; }));
        EXPECT_EQ(receiver.calls, 1);
        return receiver.repeater;
    }

    // Posts a body with a bare repeater and returns its error text.
    static QString replyErrorFor(const SiteInterfaceParams& params) {
        ReplyReceiver receiver;
        // A bare repeater with its own body skips the envelope, so only the repeater's checks of
        // the answer are tested.
        auto* repeater = new SiteRequestRepeater(nullptr, params);
        repeater->requestData = "body";
        repeater->connectToReceiver(&receiver, SLOT(gotReply()));
        repeater->resendRequest();
        EXPECT_TRUE(waitUntil([&] { return receiver.calls > 0; }));
        // The error text is read from the reply's replyError property before the repeater, and the
        // reply with it, is deleted.
        const QString error = repeater->reply()->property("replyError").toString();
        delete repeater;
        return error;
    }

    // The request starts from the common envelope and adds the support fields. SR_WIZARD_PROBLEM
    // arrives at the service as flag 1.
    static pb::SendToSiteInfo supportRequest(const std::string& report) {
        pb::SendToSiteInfo info;
        SiteInterface::prepareSendToSiteInfo(info);
        pb::SupportRequest* request = info.mutable_support_request();
        request->set_support_email(SiteInterface::supportEmail().toStdString());
        request->set_from_email("admin@example.invalid");
        request->set_subject("Workplace 2 has no picture");
        request->set_description(kDescription.toUtf8().toStdString());
        request->set_report(report);
        request->set_request_type_code(4);
        request->set_request_flags(pb::SR_WIZARD_PROBLEM);
        return info;
    }

    static SiteService* site_;
};

SiteService* SiteClientTest::site_ = nullptr;

TEST_F(SiteClientTest, EnvelopeCommonFields) {
    OQV_STATUS* status = OrvelqvLibSingleton::getInstance()->OqvStatus();
    ASSERT_NE(status, nullptr);
    {
        // The stored thanks version 7 goes into every envelope as have_version.
        ProgDataFile record;
        guipb::ThanksReply thanks;
        thanks.set_version(7);
        record.setThanksData(thanks);
    }
    // Without a locale setting the language is "en". With "de" set, it is "de".
    removeSetting("locale");
    pb::SendToSiteInfo first;
    SiteInterface::prepareSendToSiteInfo(first);
    setSetting("locale", "de");
    pb::SendToSiteInfo second;
    SiteInterface::prepareSendToSiteInfo(second);
    removeSetting("locale");

    EXPECT_EQ(first.terminal(), static_cast<std::uint32_t>(status->TerminalNumber));
    EXPECT_EQ(first.date(), SiteInterface::packedDate(QDate::currentDate()));
    EXPECT_EQ(first.versions().gui_version(), 16777224u);
    EXPECT_TRUE(first.versions().has_core_version());
    EXPECT_EQ(first.versions().core_version(), status->VersionText ? status->VersionText : "");
    EXPECT_EQ(first.versions().build_string(), "x64");
    EXPECT_FALSE(first.versions().has_build_string_update());
    EXPECT_EQ(first.lang(), "en");
    EXPECT_EQ(second.lang(), "de");
    // The brand as the program names itself everywhere, "ORVEL Multiseat".
    EXPECT_EQ(first.brand(), "ORVEL Multiseat");
    EXPECT_EQ(first.get_thanks().have_version(), 7u);
    EXPECT_FALSE(first.has_support_request());
    EXPECT_FALSE(first.has_ping());

    // The request id is a lower-case UUID in braces, and a new one is made on each call.
    const QRegularExpression uuid("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
    EXPECT_TRUE(uuid.match(QString::fromStdString(first.request_unique_id())).hasMatch()) << first.request_unique_id();
    EXPECT_NE(first.request_unique_id(), second.request_unique_id());
    second.set_lang(first.lang());
    second.set_request_unique_id(first.request_unique_id());
    // Once language and id are made equal, the two envelopes serialize the same, so no other field
    // varies between calls on one day.
    EXPECT_EQ(first.SerializeAsString(), second.SerializeAsString());
}

// What the program packs the service reads, and what the service packs the
// program reads; the site key shows up in no log line on the way.
TEST_F(SiteClientTest, SupportRequestBothWays) {
    // The explicit length keeps the NUL and the 0xFF byte, so the report must reach the service as
    // binary, not as a C string.
    const std::string report("PK\x03\x04\0\0zip bytes\xff", 16);
    const pb::SendToSiteInfo info = supportRequest(report);
    QtMessageCapture capture;
    ReplyReceiver receiver;
    SiteRequestRepeater* repeater = exchange(info, direct(site_->url("/guirq")), receiver);
    ASSERT_NE(repeater, nullptr);
    pb::SendToSiteReply answer;
    DuplicateReplyNote note("SupportRequestBothWays");
    EXPECT_EQ(SiteInterface::decodeSendToSiteReply(repeater->reply(), answer, note), "");
    delete repeater;

    const QList<QJsonObject> kept = site_->requests();
    ASSERT_FALSE(kept.isEmpty());
    const QJsonObject request = kept.last();
    const QJsonObject envelope = request["envelope"].toObject();
    const QJsonObject support = envelope["support_request"].toObject();
    // The request number is "ORV-" followed by the service's counter padded to six digits: 42
    // gives "ORV-000042".
    EXPECT_EQ(answer.support_reply().request_number(),
              QStringLiteral("ORV-%1").arg(request["number"].toInt(), 6, 10, QChar('0')).toStdString());
    EXPECT_EQ(request["page"].toString(), "/guirq");
    EXPECT_FALSE(request["via_proxy"].toBool());
    EXPECT_EQ(envelope["request_unique_id"].toString().toStdString(), info.request_unique_id());
    EXPECT_EQ(envelope["brand"].toString(), "ORVEL Multiseat");
    EXPECT_EQ(envelope["versions"].toObject()["gui_version"].toInt(), 16777224);
    EXPECT_EQ(support["description"].toString(), kDescription);
    EXPECT_EQ(support["support_email"].toString(), SiteInterface::supportEmail());
    EXPECT_EQ(support["request_flags"].toInt(), 1);
    EXPECT_EQ(site_->archive(request), QByteArray::fromStdString(report));
    // The request carries exactly these three headers.
    EXPECT_EQ(request["headers"].toObject(),
              (QJsonObject{{"Content-type", "text/plain"}, {"Accept", "*/*"}, {"Accept-Encoding", "identity"}}));

    // No log line may contain the site key, in any case.
    for (const QString& message : capture.messages()) {
        EXPECT_FALSE(message.contains(kKey, Qt::CaseInsensitive)) << message.toStdString();
    }
}

TEST_F(SiteClientTest, EveryKindOfAnswer) {
    struct Case {
        QJsonObject reply;
        std::string number, error, redirect;
        bool ignored;
        QString decodeError;
    };
    // An error text, a redirect, a duplicate (which only sets note.ignored), and an answer packed
    // with another key, which fails to decode with error 3 and names the status 200.
    const Case cases[] = {
        {{{"mode", "error"}, {"text", "Mailbox full"}}, "", "Mailbox full", "", false, ""},
        {{{"mode", "redirect"}, {"url", "https://help.example.invalid/ticket"}}, "", "",
         "https://help.example.invalid/ticket", false, ""},
        {{{"mode", "duplicate"}}, "", "", "", true, ""},
        {{{"mode", "number"}, {"key", "ffeeddccbbaa99887766554433221100"}}, "", "", "", false,
         "Corrupted site reply.Error 3\nThe support service answered HTTP 200."},
    };
    for (const Case& c : cases) {
        site_->setReply(c.reply);
        ReplyReceiver receiver;
        SiteRequestRepeater* repeater = exchange(supportRequest("zip"), direct(site_->url("/guirq")), receiver);
        ASSERT_NE(repeater, nullptr);
        pb::SendToSiteReply answer;
        DuplicateReplyNote note("EveryKindOfAnswer");
        EXPECT_EQ(SiteInterface::decodeSendToSiteReply(repeater->reply(), answer, note), c.decodeError);
        EXPECT_EQ(note.ignored, c.ignored);
        EXPECT_EQ(answer.support_reply().request_number(), c.number);
        EXPECT_EQ(answer.support_reply().error(), c.error);
        EXPECT_EQ(answer.support_reply().redirect(), c.redirect);
        delete repeater;
    }
}

// An answer with an HTTP status of 400 or above is a failed send whatever
// its body, even one that decodes to an answer; the text names the status.
TEST_F(SiteClientTest, AnswersOfStatus400AndAboveAreNeverDecoded) {
    // Every failure except the error page starts with the network hint. The status, if any, is
    // named at the end.
    const QString network = QStringLiteral("\nCheck your internet connection");
    struct Case {
        const char* what;
        QJsonObject reply;
        QString url;
        QString error;  // the beginning of it
        int status;     // named at its end; 0: no status named
    };
    const Case cases[] = {
        {"a packed answer with status 404", {{"mode", "number"}, {"status", 404}}, site_->url("/guirq"), network, 404},
        {"a packed answer with status 500", {{"mode", "number"}, {"status", 500}}, site_->url("/guirq"), network, 500},
        {"a body under another key", {}, site_->url("/tositetavo.php"), network, 400},
        {"no such page", {}, site_->url("/nothing.php"), network, 404},
        {"an error page with status 200", {{"raw", QJsonObject{{"status", 200}, {"body", "<html>sorry</html>"}}}},
         site_->url("/guirq"), "Corrupted site reply.Error 0", 200},
        {"nothing listening", {}, QStringLiteral("http://127.0.0.1:%1/guirq").arg(closedPort()), network, 0},
    };
    // Across all six cases the service counts exactly one rejected request.
    const int rejectedBefore = site_->rejected().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case with an empty reply object gets the default numbered answer.
        site_->setReply(c.reply.isEmpty() ? QJsonObject{{"mode", "number"}} : c.reply);
        const bool otherKey = c.url.endsWith("/tositetavo.php");
        if (otherKey) {
            setSetting(kKeySetting, "00112233445566778899aabbccddeeff");
        }
        ReplyReceiver receiver;
        SiteRequestRepeater* repeater = exchange(supportRequest("zip"), direct(c.url), receiver);
        setSetting(kKeySetting, kKey);
        ASSERT_NE(repeater, nullptr);
        pb::SendToSiteReply answer;
        DuplicateReplyNote note(c.what);
        const QString error = SiteInterface::decodeSendToSiteReply(repeater->reply(), answer, note);
        EXPECT_TRUE(error.startsWith(c.error)) << error.toStdString();
        if (c.status > 0) {
            EXPECT_TRUE(error.endsWith(QStringLiteral("\nThe support service answered HTTP %1.").arg(c.status)))
                << error.toStdString();
        } else {
            // When nothing is listening there is no HTTP status, so the text must not mention
            // HTTP.
            EXPECT_FALSE(error.contains("HTTP")) << error.toStdString();
        }
        // No support reply is decoded in any of these cases.
        EXPECT_FALSE(answer.has_support_reply());
        delete repeater;
    }
    EXPECT_EQ(site_->rejected().size(), rejectedBefore + 1);
}

TEST_F(SiteClientTest, SiteKeySetting) {
    EXPECT_EQ(SiteInterface::siteKey(), kKey);
    // With the setting removed, the key built into the program is used: 32 hex digits, different
    // from the test key.
    removeSetting(kKeySetting);
    const QString builtIn = SiteInterface::siteKey();
    EXPECT_TRUE(QRegularExpression("^[0-9A-Fa-f]{32}$").match(builtIn).hasMatch());
    EXPECT_NE(builtIn, kKey);
    QtMessageCapture capture;
    // A malformed setting falls back to the built-in key. The logged warning names the problem but
    // not the bad value.
    setSetting(kKeySetting, "0123-not-a-key");
    EXPECT_EQ(SiteInterface::siteKey(), builtIn);
    EXPECT_TRUE(anyMessageContains(capture, "is not 32 hexadecimal digits"));
    EXPECT_FALSE(anyMessageContains(capture, "0123-not-a-key"));
    setSetting(kKeySetting, kKey);
}

TEST_F(SiteClientTest, NothingIsSentWithoutParametersOrReceiver) {
    ReplyReceiver receiver;
    pb::SendToSiteInfo info;
    SiteInterface::prepareSendToSiteInfo(info);
    const int keptBefore = site_->requests().size();
    // With no parameters, or with no receiver, sendToSite refuses. No repeater is created and
    // nothing reaches the service.
    EXPECT_FALSE(SiteInterface::sendToSite(info, &receiver, SLOT(gotReply()), std::nullopt));
    EXPECT_FALSE(SiteInterface::sendToSite(info, nullptr, SLOT(gotReply()), direct(site_->url("/guirq"))));
    EXPECT_EQ(SiteRequestRepeater::liveCount(), 0);
    // The 200 ms wait gives any stray request time to arrive before the counts are compared.
    QTest::qWait(200);
    EXPECT_EQ(receiver.calls, 0);
    EXPECT_EQ(site_->requests().size(), keptBefore);
}

TEST_F(SiteClientTest, RepeaterChecksTheAnswer) {
    struct Case {
        int status;
        const char* body;
        bool noHexCheck;
        QString error;
    };
    // A 204 with no body passes, and so does a hex body. A non-hex body fails unless noHexCheck is
    // set. Any other status, such as 302, fails and names that status.
    const Case cases[] = {
        {204, "", false, ""},
        {200, "0a1B", false, ""},
        {200, "abc", false, "ERROR:Reply contains not hex data\nData: abc"},
        {200, "abc", true, ""},
        {302, "moved", false, "ERROR:Http status: 302 (302) \nData: moved"},
    };
    for (const Case& c : cases) {
        site_->setReply(QJsonObject{{"raw", QJsonObject{{"status", c.status}, {"body", c.body}}}});
        // URL-only parameters have no connection type. Only noHexCheck differs between the cases.
        SiteInterfaceParams params(QStringList{site_->url("/guirq")});
        params.noHexCheck = c.noHexCheck;
        EXPECT_EQ(replyErrorFor(params), c.error) << c.status << " " << c.body;
    }
    // Nothing answers on a closed port.
    const QString refused = replyErrorFor(direct(QStringLiteral("http://127.0.0.1:%1/guirq").arg(closedPort())));
    // In Qt's NetworkError numbering, 1 is ConnectionRefusedError.
    EXPECT_TRUE(refused.startsWith("QNetworkReply error=1\n")) << refused.toStdString();
}

TEST_F(SiteClientTest, ReceiverGoneBeforeTheAnswer) {
    auto* receiver = new ReplyReceiver;
    ASSERT_TRUE(SiteInterface::sendToSite(supportRequest("zip"), receiver, SLOT(gotReply()),
                                          direct(site_->url("/delay-1500/guirq"))));
    // One repeater and its one network reply are alive while the delayed answer is pending.
    EXPECT_EQ(SiteInterface::liveRepeaters(), 1);
    EXPECT_EQ(NetworkReplyQT::liveCount(), 1);
    delete receiver;
    // The repeater, its reply and its request went with the receiver.
    EXPECT_EQ(SiteRequestRepeater::liveCount(), 0);
    EXPECT_EQ(SiteInterface::liveRepeaters(), 0);
    EXPECT_EQ(NetworkReplyQT::liveCount(), 0);
    // The wait runs past the service's 1500 ms delay, so the late answer arrives while this test
    // still runs and finds no receiver.
    QTest::qWait(1800);
}

TEST_F(SiteClientTest, AnswerThatNeverComesEndsInTheTransferTimeOut) {
    // SITE_TAVO_CUSTOM_NETWORK_TIMEOUT is 1500 for this program.
    ReplyReceiver receiver;
    // The service holds its answer for 60 s. Finishing well within 10 s shows that the transfer
    // time-out ended the request.
    QElapsedTimer clock;
    clock.start();
    SiteRequestRepeater* repeater = exchange(supportRequest("zip"), direct(site_->url("/delay-60000/guirq")), receiver);
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_NE(repeater, nullptr);
    // In Qt's numbering, 5 is OperationCanceledError: the time-out aborts the reply.
    EXPECT_TRUE(repeater->reply()->property("replyError").toString().startsWith("QNetworkReply error=5\n"));
    pb::SendToSiteReply answer;
    DuplicateReplyNote note("time-out");
    // A timed-out send is reported as a connection problem.
    EXPECT_TRUE(SiteInterface::decodeSendToSiteReply(repeater->reply(), answer, note)
                    .startsWith("\nCheck your internet connection"));
    delete repeater;
}

TEST_F(SiteClientTest, CertificateIsVerified) {
    // This second service speaks TLS with its own certificate, separate from the suite's service.
    SiteService tls(kKey, {"--tls"});
    ReplyReceiver receiver;
    SiteRequestRepeater* repeater = exchange(supportRequest("zip"), direct(tls.url("/guirq")), receiver);
    ASSERT_NE(repeater, nullptr);
    // In Qt's numbering, 6 is SslHandshakeFailedError: the certificate is refused before anything
    // is sent.
    EXPECT_TRUE(repeater->reply()->property("replyError").toString().startsWith("QNetworkReply error=6\n"))
        << repeater->reply()->property("replyError").toString().toStdString();
    delete repeater;
    // The service never saw a request, since the handshake failed first.
    EXPECT_TRUE(tls.requests().isEmpty());
}

TEST_F(SiteClientTest, ThroughTheUsersProxy) {
    // The web service is the proxy too; the target port is closed, so only
    // the proxy can answer. Qt never proxies a loopback host: the target is
    // 0.0.0.0, which is this machine as well.
    const QString target = QStringLiteral("http://0.0.0.0:%1/guirq").arg(closedPort());
    struct Case {
        ProxyConfig proxy;
        std::uint32_t type;
        bool viaProxy;
    };
    const ProxyConfig http{1, "127.0.0.1", site_->port(), "proxyuser", "proxy-secret"};
    // The proxy is used only when the type has the inet_proxy bit and a proxy is stored. qt_net
    // alone with a stored proxy, or inet_proxy with no stored proxy, both go direct.
    const Case cases[] = {
        {http, ConnectionType::qt_net | ConnectionType::inet_proxy, true},
        // The application proxy is reset before a direct request.
        {http, ConnectionType::qt_net, false},
        {ProxyConfig(), ConnectionType::qt_net | ConnectionType::inet_proxy, false},
    };
    for (const Case& c : cases) {
        saveProxySettings(c.proxy);
        // Direct cases use the service's own URL. Only the proxied case uses the closed target,
        // which only the proxy can reach.
        const QString url = c.viaProxy ? target : site_->url("/guirq");
        const int keptBefore = site_->requests().size();
        ReplyReceiver receiver;
        SiteRequestRepeater* repeater = exchange(supportRequest("zip"), SiteInterfaceParams(c.type, url), receiver);
        ASSERT_NE(repeater, nullptr);
        EXPECT_EQ(repeater->reply()->property("replyError").toString(), "");
        delete repeater;
        ASSERT_EQ(site_->requests().size(), keptBefore + 1) << c.type;
        // The service records whether each request came in as a proxy request.
        EXPECT_EQ(site_->requests().last()["via_proxy"].toBool(), c.viaProxy) << c.type;
    }
    saveProxySettings(ProxyConfig());
    // Qt's application-wide proxy is cleared as well, so later tests are not sent through the
    // proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy());
}

}  // namespace
