#pragma once
#include <QString>
#include <string>

#include "platform/ui/view.h"

class BlackPopupButtonCell;
class QComboBox;
class QLabel;
class CameraSelector;

// Told by a camera selector which profile the user picked.
class CameraSelectorListener {
public:
    virtual ~CameraSelectorListener() = default;
    virtual void cameraSelectionChanged(CameraSelector* selector, int profileID) = 0;
};

// Three cascading popups (manufacturer, model, profile) over the global record's camera list: it
// shows the profile of a given id and reports the id of whatever the user picks. Each item keeps
// the camera list's own name beside its title, so names that are not plain ASCII still lead back
// to their record; nothing is ever added to the list or its id map.
class CameraSelector : public ui::View {
public:
    explicit CameraSelector(QWidget* parent = nullptr);

    // Outlets.
    BlackPopupButtonCell* makePopup = nullptr;
    BlackPopupButtonCell* modelPopup = nullptr;
    BlackPopupButtonCell* profilePopup = nullptr;
    QLabel* makeLabel = nullptr;
    QLabel* modelLabel = nullptr;
    QLabel* profileLabel = nullptr;

    void awakeFromNib() override;

    int profileID() const { return profileID_; }
    CameraSelectorListener* owner() const { return owner_; }
    void setOwner(CameraSelectorListener* owner) { owner_ = owner; }

    // The title of each popup's selected item; a setter selects the item with that title and
    // leaves the selection as it is when there is none.
    QString make() const;
    QString model() const;
    QString profile() const;
    void setMake(const QString& title);
    void setModel(const QString& title);
    void setProfile(const QString& title);

    // Shows the profile of an id (from the host); reports nothing. Ids without a record (0 and 1
    // mean no camera) leave the popups empty.
    void setProfileID(int profileID);

    // The popups' action: the manufacturer popup cascades to its models, the model popup to its
    // profiles, the profile popup picks the profile; each ends with a report.
    void selectionsChanged(QObject* popup);
    void setModels();
    void setProfiles();
    void setProfileID();

private:
    void report();

    int profileID_ = 0;
    CameraSelectorListener* owner_ = nullptr;
};
