#pragma once

#include "pages/maintenance/CodeChangePage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

// The code change page's label for the authorising code, plain and with the emergency box ticked.
inline const QString kCurrentLabel = QStringLiteral("Digite o Código de Ativação atual:");
inline const QString kEmergencyLabel = QStringLiteral("Digite o Código de Ativação de Emergência:");

// The five controls the first box unlocks, all in one state.
inline void expectUnlocked(CodeChangePage* p, bool unlocked)
{
    EXPECT_EQ(p->changeCodeCheck->isChecked(), unlocked);
    EXPECT_TRUE(p->changeCodeCheck->isEnabled());
    EXPECT_EQ(p->currentCodeEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->emergencyCheck->isEnabled(), unlocked);
    EXPECT_EQ(p->newCodeEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->newCodeConfirmEdit->isEnabled(), unlocked);
    EXPECT_EQ(p->changeCodeButton->isEnabled(), unlocked);
}
