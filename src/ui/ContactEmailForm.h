#pragma once

#include <QWidget>

#include <functional>

class ClearableTextField;
class ContactEmail;
class QLabel;
class QPushButton;

// Where the user enters the contact e-mail address that Open Library asks
// for: the first-use sheet of the main window, and the top of the settings
// window. The form keeps its own copy of the text and writes to the contact
// only when the user submits a valid address.
class ContactEmailForm : public QWidget
{
    Q_OBJECT

public:
    // firstUse: the welcome header and no Cancel; edit: a plain heading and Cancel.
    enum class Mode { firstUse, edit };

    // onDone runs after a successful submit and after Cancel.
    ContactEmailForm(ContactEmail &contact, Mode mode, std::function<void()> onDone = {},
                     QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The typed text, trimmed, is a valid address.
    bool isValid() const;
    // The error line shows once the user tried to submit, while the text is invalid.
    bool errorShown() const;

    // Saves the typed text when it is valid; from then on the error line
    // follows the text. Return in the field runs it even while Submit is off.
    void submit();
    // Puts the saved address back into the field; saves nothing.
    void cancel();

    ClearableTextField *field() const { return m_field; }
    QPushButton *submitButton() const { return m_submit; }
    // Absent in first-use mode.
    QPushButton *cancelButton() const { return m_cancel; }
    QWidget *errorLine() const { return m_errorLine; }

protected:
    // Each showing starts afresh: the saved address in the field, no error.
    void showEvent(QShowEvent *event) override;

private:
    void addWelcome();
    void addAddressRow();
    void addErrorLine();
    void addCancelRow();
    void loadAddress();
    void refresh();

    ContactEmail &m_contact;
    Mode m_mode;
    std::function<void()> m_onDone;
    bool m_showError = false;
    ClearableTextField *m_field = nullptr;
    QPushButton *m_submit = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_errorLine = nullptr;
};
