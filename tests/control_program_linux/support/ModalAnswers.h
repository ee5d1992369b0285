#pragma once

#include "foundation/widgets/MsgBoxSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsEffect>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <variant>
#include <vector>

// Answers the message boxes a test expects, in order, as the person at the
// screen would: each answer clicks a button of the next modal box, found by
// its standard button or by its text. Every box shown is noted with its
// title and text; a box beyond the answers is noted and closed with Escape.
class ModalAnswers {
public:
    using Answer = std::variant<QMessageBox::StandardButton, QString>;
    struct Seen {
        QString title;
        QString text;
        QStringList buttons;
        QString defaultButton;
        Qt::TextFormat format = Qt::AutoText;
        // The program's error box: the type its Support Request button sends.
        std::optional<int> supportRequestType;
        // The window the box stands over, as it was then: enabled, and
        // covered by an effect (a busy overlay).
        bool parentEnabled = false;
        bool parentCovered = false;
    };

    explicit ModalAnswers(std::vector<Answer> answers) : answers_(std::move(answers)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answerNext(); });
        timer_.start(5);
    }

    const std::vector<Seen>& seen() const { return seen_; }
    QStringList titles() const {
        QStringList list;
        for (const Seen& s : seen_)
            list << s.title;
        return list;
    }

private:
    void answerNext() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box stays the active one until its click is processed; a new box
        // may take the address of one that went.
        if (!box || (last_ && box == last_.data()))
            return;
        last_ = box;
        Seen seen{box->windowTitle(), box->text(), {}, {}, {}, {}};
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        if (box->defaultButton())
            seen.defaultButton = box->defaultButton()->text();
        seen.format = box->textFormat();
        if (const auto* support = qobject_cast<MsgBoxSupport*>(box))
            seen.supportRequestType = support->supportRequestType;
        if (const QWidget* parent = box->parentWidget()) {
            seen.parentEnabled = parent->isEnabled();
            seen.parentCovered = parent->graphicsEffect() != nullptr;
        }
        seen_.push_back(seen);
        if (seen_.size() > answers_.size()) {
            box->reject();
            return;
        }
        const Answer& answer = answers_[seen_.size() - 1];
        QAbstractButton* target = nullptr;
        if (const auto* standard = std::get_if<QMessageBox::StandardButton>(&answer)) {
            target = box->button(*standard);
        } else {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == std::get<QString>(answer))
                    target = button;
            }
        }
        if (target)
            target->click();
        else
            box->reject();
    }

    std::vector<Answer> answers_;
    std::vector<Seen> seen_;
    QPointer<QMessageBox> last_;
    QTimer timer_;
};
