#pragma once

// A measured period with work-breakdown items, chainage items and bills for
// the certificate tests, and the period as the certificates see it.

#include "measure/certificates/IZJJLOwner.h"
#include "measure/certificates/TZJJLData.h"
#include "project/properties/TPhaseProperties.h"
#include "tests/measure/MeasureLedgers.h"

#include <memory>

// The ledger (levels from 0):
//   1 "1" 第一章
//     100 "1-1" K1+000～K2+000 路基工程     drawing S-1, a chainage item
//       110 "1-1-1" 路基土石方
//         111 "1-1-1-1" 挖方                 certificate item
//           112 203-1 挖土方 m3 10          measured, Qc BG-1
//           113 203-2 挖石方 m3 20          measured, Pc BG-2
//         114 "1-1-1-2" 填方                 certificate item, nothing measured
//           115 204-1 填土 m3 5
//         116 "1-1-1-3" 防护
//           117 "1-1-1-3-1" 挡土墙           certificate item, three levels below 100
//             118 208-1 浆砌片石 m3 300     measured
//     120 "1-2" 桥梁工程
//       121 "1-2-1" 小桥                     certificate item
//         122 401-1 混凝土 m3 12.5          measured, Qc BG-3
//         123 401-1 混凝土 m3 12.5          measured, Qc BG-4
//         124 401-1 混凝土 m3 12.50000001   measured
//         125 402-1 钢筋 t                  a bill with sub-bills
//           126 402-1-a 钢筋 t 5000         measured
//   2 "2" 第二章
//     210 "2-1" 隧道工程
//       211 "2-1-1" 洞身
//         212 "2-1-1-1" 开挖                 certificate item
//           213 501-1 洞身开挖 m3 80        measured
std::vector<BillRow> certificateLedger();

// Writes names, units, drawing numbers into the ledger written before open.
void describeCertificateLedger(MeasureTender& tender);

// Measures the bills of the ledger above in the open stage.
void measureCertificateLedger(MeasureTender& tender);

// The period as the certificates see it, over a measurement tender.
class FakeZJJLOwner final : public IZJJLOwner
{
public:
    explicit FakeZJJLOwner(MeasureTender& tender);

    TBillsMeasureData* MeasureData() const override { return m_tender.measure.get(); }
    RoundingDigits Digits() const override { return m_tender.owner.MeasureDigits(); }
    QString TenderZJJLPreText() const override { return preText; }
    TPhaseProperties& PhaseProperties() const override { return *m_properties; }
    int PhaseIndex() const override { return phaseIndex; }
    bool IsPhaseReadOnly() const override { return readOnly; }

    QString preText;
    int phaseIndex = 4;
    bool readOnly = false;

private:
    MeasureTender& m_tender;
    std::unique_ptr<TPhaseProperties> m_properties;
};

// The certificate tender: written, described, opened, measured, with the
// certificates open on its period database.
class CertificateTender
{
public:
    explicit CertificateTender(RoundingDigits digits = {});
    ~CertificateTender();

    // Opens the tender and the certificates (after writing the databases).
    void open();
    // Saves the certificates and the stage, closes and opens again.
    void saveAndReopen();

    TZJJLData& zjjl() const { return *data; }
    // The certificate with that ID; nullptr when none.
    TndDataRecord* certificate(int id) const;
    QString text(int id, const char* field) const;
    // Types a text into a certificate's cell of the view.
    void type(int id, const char* field, const QString& text);
    // "ID:BillsID" of every detail row in stored order.
    QStringList details() const;

    MeasureTender tender;
    std::unique_ptr<FakeZJJLOwner> owner;
    std::unique_ptr<TZJJLData> data;
};
