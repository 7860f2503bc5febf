// The one way the studio tells or asks the user something: the message boxes
// it shows by default, and a sink put in their place.
#include "app/resources.h"
#include "app/usermessages.h"
#include "support/messagesink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

#include <functional>

using UserMessages::Answer;
using UserMessages::Message;
using UserMessages::Question;

// QTest::addColumn and QFETCH handle column values through Qt's metatype system, so the types used
// as columns in the data functions below are declared to it here, at global scope as the macro
// requires.
Q_DECLARE_METATYPE(Message::Kind)
Q_DECLARE_METATYPE(Question::Buttons)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// What a box looked like when it came up.
struct SeenBox
{
    // Stays false until the timer callback has found a box, which tells a box that never came up
    // apart from one whose recorded values happen to equal the defaults below.
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QString informativeText;
    QString fontFamily;
    bool modal = false;
    // Kept for comparing addresses only; the box may be gone by the time a test looks at it.
    QWidget *parent = nullptr;
    QStringList buttonTexts; // in the order of the standard buttons
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButton escapeButton = QMessageBox::NoButton;
};

QMessageBox::StandardButton standardButtonOf(QMessageBox *box, QAbstractButton *button)
{
    // A box without a default or escape button gives a null pointer here. It becomes NoButton, so
    // a test can compare the result like any other value.
    return button ? box->standardButton(button) : QMessageBox::NoButton;
}

// Waits for the modal box that the code under test opens, records it and
// then lets `act` close it, as a person in front of it would.
void whenBoxOpens(SeenBox &seen, std::function<void(QMessageBox *)> act)
{
    // The code under test blocks inside the modal box, so nothing after the call can touch it. The
    // timer is therefore started beforehand and fires from the box's own event loop. `seen` is
    // captured by reference and must outlive the box, while `act` is copied because this function
    // has returned by then.
    QTimer::singleShot(5, [&seen, act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // No message box is up yet, or the active modal widget is something else: start a new 5 ms
        // timer and look again.
        if (box == nullptr)
            return whenBoxOpens(seen, act);
        // Everything is copied out before `act` runs, because closing the box ends the blocking
        // call and the box may then be destroyed.
        seen.seen = true;
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.fontFamily = box->font().family();
        seen.modal = box->isModal();
        seen.parent = box->parentWidget();
        // Asking for the buttons in a fixed order makes buttonTexts independent of the platform,
        // which may lay Yes, No and Cancel out differently. A button the box does not have comes
        // back null and leaves no entry.
        for (QMessageBox::StandardButton button :
             {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
            if (QAbstractButton *shown = box->button(button))
                seen.buttonTexts << shown->text();
        }
        seen.defaultButton = standardButtonOf(box, box->defaultButton());
        seen.escapeButton = standardButtonOf(box, box->escapeButton());
        act(box);
    });
}

std::function<void(QMessageBox *)> clickButton(QMessageBox::StandardButton button)
{
    // The box must contain the button: button() returns null for a missing one, and the result is
    // used directly.
    return [button](QMessageBox *box) { box->button(button)->click(); };
}

std::function<void(QMessageBox *)> pressKey(Qt::Key key)
{
    // The key goes to the box itself and not to one of its buttons, so what happens depends on the
    // default and escape buttons the box was given.
    return [key](QMessageBox *box) { QTest::keyClick(box, key); };
}

} // namespace

class tst_UserMessages : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init();

    void messageBoxShowsTheMessage_data();
    void messageBoxShowsTheMessage();
    void noteShowsWithoutStoppingTheWork();
    void questionBoxReturnsTheAnswer_data();
    void questionBoxReturnsTheAnswer();
    void questionButtonsFollowTheStudioLanguage();
    void labelledButtonsKeepTheirAnswers();
    void replacedSinkTakesEverythingAndIsRestored();
    void recordingSinkAnswersFromItsQueueThenFixedThenSafe();
};

void tst_UserMessages::init()
{
    // Checks that the test before this one left the message boxes in place. A sink left behind
    // would swallow the boxes the next test waits for; a failure here keeps that test from
    // running.
    QVERIFY(UserMessages::sink() == UserMessages::messageBoxes());
}

void tst_UserMessages::messageBoxShowsTheMessage_data()
{
    QTest::addColumn<Message::Kind>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("fixedPitch");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::newRow("information with a title")
        << Message::Kind::Information << QStringLiteral("Сохранить проект") << false
        << QMessageBox::Information;
    // An empty title must come out as an empty window title, not as some default text, and Plain
    // must not bring an icon.
    QTest::newRow("plain without title or icon")
        << Message::Kind::Plain << QString() << false << QMessageBox::NoIcon;
    QTest::newRow("warning") << Message::Kind::Warning << QStringLiteral("Внимание") << false
                             << QMessageBox::Warning;
    // Differs from the plain row only in fixedPitch, so a changed font can come from that flag
    // alone.
    QTest::newRow("program text keeps its columns in a fixed-pitch font")
        << Message::Kind::Plain << QString() << true << QMessageBox::NoIcon;
}

void tst_UserMessages::messageBoxShowsTheMessage()
{
    QFETCH(Message::Kind, kind);
    QFETCH(QString, title);
    QFETCH(bool, fixedPitch);
    QFETCH(QMessageBox::Icon, icon);
    QWidget window;
    Message message;
    message.kind = kind;
    message.title = title;
    message.text = QStringLiteral("Файл не выбран!\nвторая строка");
    message.fixedPitch = fixedPitch;
    message.parent = &window;

    SeenBox seen;
    // Has to come before show(), which does not return until the Ok click has closed the box. By
    // the first check below, `seen` is therefore filled in.
    whenBoxOpens(seen, clickButton(QMessageBox::Ok));
    UserMessages::show(message);

    QVERIFY(seen.seen);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, message.text);
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, &window);
    // Counts the standard buttons whenBoxOpens asks for: Ok, Yes, No and Cancel.
    QCOMPARE(seen.buttonTexts.size(), 1); // Ok alone
    if (fixedPitch)
        QCOMPARE(seen.fontFamily, QStringLiteral("Courier"));
    else
        QVERIFY(seen.fontFamily != QStringLiteral("Courier"));
}

// A note returns at once: its box stays open over the window, which keeps
// the keyboard, and goes when it is closed.
void tst_UserMessages::noteShowsWithoutStoppingTheWork()
{
    QWidget window;
    window.show();
    QApplication::setActiveWindow(&window);
    // The later check that the window is still active means something only if it was active before
    // the note appeared.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Message note;
    note.kind = Message::Kind::Information;
    note.title = QStringLiteral("Вставка");
    note.text = QStringLiteral("одна строка");
    note.modal = false;
    // The note names no parent. Finding its box among the children of `window` below shows that
    // the active window was taken instead.
    UserMessages::show(note);

    const QList<QMessageBox *> boxes = window.findChildren<QMessageBox *>();
    QCOMPARE(boxes.size(), 1);
    QMessageBox *box = boxes.first();
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QCOMPARE(box->text(), note.text);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(QApplication::activeWindow(), &window);

    // QPointer turns null when the box is destroyed. Destruction may wait for the event loop after
    // close(), so QTRY_VERIFY keeps processing events until it happens or the time runs out.
    QPointer<QMessageBox> closed(box);
    box->close();
    QTRY_VERIFY(closed.isNull());
}

void tst_UserMessages::questionBoxReturnsTheAnswer_data()
{
    QTest::addColumn<Question::Buttons>("buttons");
    QTest::addColumn<bool>("hasDefault");
    QTest::addColumn<Answer>("escape");
    QTest::addColumn<int>("action"); // a standard button to click, or a key
    QTest::addColumn<Answer>("expected");

    QTest::newRow("yes clicked") << Question::Buttons::YesNo << true << Answer::No
                                 << int(QMessageBox::Yes) << Answer::Yes;
    QTest::newRow("no clicked") << Question::Buttons::YesNo << true << Answer::No
                                << int(QMessageBox::No) << Answer::No;
    // Default and escape answers differ (Yes and No), so this row and the next would fail if the
    // two roles were swapped.
    QTest::newRow("enter takes the default")
        << Question::Buttons::YesNo << true << Answer::No << int(Qt::Key_Return) << Answer::Yes;
    QTest::newRow("escape takes the safe answer")
        << Question::Buttons::YesNo << true << Answer::No << int(Qt::Key_Escape) << Answer::No;
    // The three-button rows set no default answer, so they exercise the escape answer and plain
    // clicks only.
    QTest::newRow("cancel clicked among three")
        << Question::Buttons::YesNoCancel << false << Answer::Cancel << int(QMessageBox::Cancel)
        << Answer::Cancel;
    QTest::newRow("no clicked among three") << Question::Buttons::YesNoCancel << false
                                            << Answer::Cancel << int(QMessageBox::No) << Answer::No;
    QTest::newRow("escape among three cancels")
        << Question::Buttons::YesNoCancel << false << Answer::Cancel << int(Qt::Key_Escape)
        << Answer::Cancel;
}

void tst_UserMessages::questionBoxReturnsTheAnswer()
{
    QFETCH(Question::Buttons, buttons);
    QFETCH(bool, hasDefault);
    QFETCH(Answer, escape);
    QFETCH(int, action);
    QFETCH(Answer, expected);
    QWidget window;
    Question question;
    question.title = QStringLiteral("Хотите выйти из программы?");
    question.text = QStringLiteral("Сохранить изменения?");
    question.informativeText = QStringLiteral("Подробности");
    question.buttons = buttons;
    if (hasDefault)
        question.defaultAnswer = Answer::Yes;
    question.escapeAnswer = escape;
    question.parent = &window;

    SeenBox seen;
    // One int column carries two kinds of action. The two key codes are recognised by value and
    // anything else is taken as a standard button: int(Qt::Key_Escape) is pressed,
    // int(QMessageBox::No) is clicked. A row using another key has to be added to this test.
    const bool key = action == Qt::Key_Return || action == Qt::Key_Escape;
    whenBoxOpens(
        seen, key ? pressKey(Qt::Key(action)) : clickButton(QMessageBox::StandardButton(action)));
    const Answer answer = UserMessages::ask(question);

    QVERIFY(seen.seen);
    QCOMPARE(answer, expected);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.title, question.title);
    QCOMPARE(seen.text, question.text);
    QCOMPARE(seen.informativeText, question.informativeText);
    QVERIFY(seen.modal);
    QCOMPARE(seen.parent, &window);
    const bool three = buttons == Question::Buttons::YesNoCancel;
    // No translator is installed here, so these are the untranslated button texts.
    const QStringList texts = three ? QStringList{"Да", "Нет", "Отмена"} : QStringList{"Да", "Нет"};
    QCOMPARE(seen.buttonTexts, texts);
    // Without a default answer in the question, the test leaves the box's choice of default button
    // open.
    if (hasDefault)
        QCOMPARE(seen.defaultButton, QMessageBox::Yes);
    QCOMPARE(seen.escapeButton, three ? QMessageBox::Cancel : QMessageBox::No);
}

void tst_UserMessages::questionButtonsFollowTheStudioLanguage()
{
    // The .qm file is read from a ":/" path, so the resources are set up before the load.
    initKivoraResources();
    QTranslator english;
    QVERIFY(english.load(":/Translations/KivoraStudio_en.qm"));
    QCoreApplication::installTranslator(&english);
    Question question;
    question.buttons = Question::Buttons::YesNoCancel;
    question.escapeAnswer = Answer::Cancel;
    SeenBox seen;
    whenBoxOpens(seen, clickButton(QMessageBox::Cancel));
    UserMessages::ask(question);
    // `seen` holds copies of the texts, so the translator can be removed before the comparison,
    // which returns from the function at once if it fails.
    QCoreApplication::removeTranslator(&english);

    QCOMPARE(seen.buttonTexts, (QStringList{"Yes", "No", "Cancel"}));
}

void tst_UserMessages::labelledButtonsKeepTheirAnswers()
{
    // Buttons that say what they do; the answers stay yes, no and cancel.
    Question question;
    // No text is given for cancel, so that button is expected to keep its usual label beside the
    // two custom ones.
    question.buttons = Question::Buttons::YesNoCancel;
    question.yesText = QStringLiteral("Перезаписать");
    question.noText = QStringLiteral("Сохранить под новым именем");
    question.defaultAnswer = Answer::No;
    question.escapeAnswer = Answer::Cancel;
    SeenBox seen;
    // Return presses the default button, here No. The answer must be Answer::No although the
    // button reads differently.
    whenBoxOpens(seen, pressKey(Qt::Key_Return));
    const Answer answer = UserMessages::ask(question);

    QCOMPARE(answer, Answer::No);
    QCOMPARE(seen.buttonTexts,
             (QStringList{"Перезаписать", "Сохранить под новым именем", "Отмена"}));
    QCOMPARE(seen.defaultButton, QMessageBox::No);
    QCOMPARE(seen.escapeButton, QMessageBox::Cancel);
}

void tst_UserMessages::replacedSinkTakesEverythingAndIsRestored()
{
    {
        // The sink installs itself when constructed and puts the previous one back when destroyed,
        // so the nested braces decide which sink is current.
        RecordingMessageSink outer(Answer::Yes);
        QVERIFY(UserMessages::sink() == &outer);
        UserMessages::show(Message::Kind::Information, QStringLiteral("заголовок"), "текст");
        {
            RecordingMessageSink inner(Answer::Cancel);
            Question question;
            question.title = QStringLiteral("вопрос");
            QCOMPARE(UserMessages::ask(question), Answer::Cancel);
            UserMessages::show(Message::Kind::Plain, QString(), QStringLiteral("внутри"));
            QCOMPARE(inner.questionTitles(), QStringList{"вопрос"});
            QCOMPARE(inner.texts(), QStringList{"внутри"});
        }
        // The inner sink put the outer one back.
        QVERIFY(UserMessages::sink() == &outer);
        // Answered by the outer sink again, with its own fixed Yes and not the inner Cancel.
        QCOMPARE(UserMessages::ask(Question()), Answer::Yes);
        QCOMPARE(outer.titles(), QStringList{"заголовок"});
        QCOMPARE(outer.texts(), QStringList{"текст"});
        QCOMPARE(outer.messages.first().kind, Message::Kind::Information);
        // One question, not two: the one asked while the inner sink was installed never reached
        // this sink. Questions are also kept apart from messages, since titles() above still has a
        // single entry.
        QCOMPARE(outer.questions.size(), 1);
    }
    QVERIFY(UserMessages::sink() == UserMessages::messageBoxes());

    // setSink hands back the sink it replaces; null means the message boxes.
    RecordingMessageSink sink;
    QVERIFY(UserMessages::setSink(nullptr) == &sink);
    QVERIFY(UserMessages::sink() == UserMessages::messageBoxes());
    // The sink is put back before it goes out of scope, so its destructor finds itself installed,
    // as in the nested case above.
    QVERIFY(UserMessages::setSink(&sink) == UserMessages::messageBoxes());
    QVERIFY(UserMessages::sink() == &sink);
}

void tst_UserMessages::recordingSinkAnswersFromItsQueueThenFixedThenSafe()
{
    Question question;
    question.buttons = Question::Buttons::YesNoCancel;
    question.escapeAnswer = Answer::Cancel;
    RecordingMessageSink sink;
    // The first two questions use these up in order. The third finds the queue empty and no fixed
    // answer, so it gets the question's escapeAnswer.
    sink.answers << Answer::Yes << Answer::No;

    QCOMPARE(UserMessages::ask(question), Answer::Yes);
    QCOMPARE(UserMessages::ask(question), Answer::No);
    QCOMPARE(UserMessages::ask(question), Answer::Cancel); // as closing the box would
    sink.fixedAnswer = Answer::No;
    QCOMPARE(UserMessages::ask(question), Answer::No);
    // All four questions are recorded, wherever their answer came from.
    QCOMPARE(sink.questions.size(), 4);
}

// Provides a main() that creates the application object the widgets need. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_UserMessages)
#include "tst_usermessages.moc"
