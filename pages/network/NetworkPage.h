#pragma once

#include "widgets/PageFrame.h"

#include <QList>

#include <utility>

enum class ParameterField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Page 6: the device's network settings.
class NetworkPage : public Page {
    Q_OBJECT
public:
    explicit NetworkPage(const PageContext& context, QWidget* parent = nullptr);
    // The page coming into view shows the stored settings.
    void pageShown() override;
    // The passwords of the access, the WiFi and the proxy show as "*".
    void prepare() override;

    // Fills the page from the store, then enables what the chosen modes use.
    void showStoredSettings();
    // The enabling rules, one per list.
    void networkTypeChanged();
    void securityChanged();
    void lanModeChanged();
    void proxyModeChanged();

    QComboBox* networkTypeList;
    QComboBox* lanModeList;
    QLineEdit* ipEdit;
    QLineEdit* netmaskEdit;
    QLineEdit* gatewayEdit;
    QLineEdit* primaryDnsEdit;
    QLineEdit* secondaryDnsEdit;
    QComboBox* proxyModeList;
    QLineEdit* proxyIpEdit;
    QLineEdit* proxyPortEdit;
    QLineEdit* proxyUserEdit;
    QLineEdit* proxyPasswordEdit;
    QLineEdit* activationCodeEdit;
    QPushButton* sendButton;

    // Kept on the page but never shown: they carry their stored values through a send.
    QLineEdit* ssidEdit;
    QLabel* securityLabel;
    QComboBox* securityList;
    QLineEdit* wifiPasswordEdit;
    QLineEdit* accessUserEdit;
    QLineEdit* accessPasswordEdit;

private:
    // "Enviar ao SAT": stores the page, builds the document and sends it to the device.
    void sendToDevice();
    // The page's settings into the store's record (a list with nothing chosen keeps its field).
    void storePage();
    // The thirteen text fields and their edits, hidden ones included.
    QList<std::pair<ParameterField, QLineEdit*>> textFields() const;
    void setFieldEnabled(QWidget* field, bool enabled);
};
