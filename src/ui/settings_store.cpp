#include "settings_store.h"

#include <QSettings>
#include <QString>
#include <cstdio>

namespace dunivo::ui {

std::string QtSettingsStore::GetSetting(const std::string& application, const std::string& section,
                                        const std::string& key, const std::string& fallback) {
    const QString app = QString::fromStdString(application);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, app, app);
    settings.beginGroup(QString::fromStdString(section));
    const QVariant value = settings.value(QString::fromStdString(key));
    if (!value.isValid()) return fallback;
    return value.toString().toStdString();
}

void QtSettingsStore::SaveSetting(const std::string& application, const std::string& section,
                                  const std::string& key, const std::string& value) {
    const QString app = QString::fromStdString(application);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, app, app);
    settings.beginGroup(QString::fromStdString(section));
    settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
    settings.endGroup();
    // The file is replaced atomically; a failure leaves the old one whole.
    settings.sync();
    if (settings.status() != QSettings::NoError && !saveFailureReported_) {
        saveFailureReported_ = true;
        std::fprintf(stderr, "dunivo: cannot save the settings to %s\n", qPrintable(settings.fileName()));
    }
}

}  // namespace dunivo::ui
