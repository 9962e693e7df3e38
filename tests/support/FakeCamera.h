#pragma once

#include "camera/CameraBackend.h"
#include "camera/SmileDetector.h"

#include <QSet>
#include <QStringList>

#include <atomic>

// A capture platform that records what the camera asks of it.
class FakeCameraBackend final : public CameraBackend
{
public:
    QList<CameraDevice> present;
    std::optional<CameraDevice> platformDefault;
    QSet<QString> broken; // inputs that cannot be opened
    bool refuseOutput = false;
    std::optional<QString> input;
    QStringList calls;

    QList<CameraDevice> devices() override { return present; }
    std::optional<CameraDevice> defaultDevice() override { return platformDefault; }
    bool setInput(const CameraDevice &device) override
    {
        calls << "input " + device.id;
        if (broken.contains(device.id)) {
            input.reset();
            return false;
        }
        input = device.id;
        return true;
    }
    bool addOutput() override
    {
        calls << "output";
        return !refuseOutput;
    }
    void startRunning() override { calls << "start"; }
    void stopRunning() override { calls << "stop"; }

    void plug(const CameraDevice &device)
    {
        present.append(device);
        emit devicesChanged();
    }
    void fail() { emit failed(); }
};

// Camera permission as the test sets it; a request waits for answer().
class FakeAccess final : public CameraAccess
{
public:
    Status current = Status::Authorized;
    int requests = 0;

    Status status() override { return current; }
    void request(std::function<void(bool)> answer) override
    {
        ++requests;
        m_pending = std::move(answer);
    }
    void answer(bool granted)
    {
        current = granted ? Status::Authorized : Status::Denied;
        if (m_pending)
            std::exchange(m_pending, nullptr)(granted);
    }

private:
    std::function<void(bool)> m_pending;
};

// A smile finder whose answer the test sets; counts the looks it was given.
class FakeSmileFinder final : public SmileFinder
{
public:
    std::atomic<bool> smiling = true;
    std::atomic<int> looks = 0;

    bool findSmile(const LumaView &) override
    {
        ++looks;
        return smiling;
    }
};
