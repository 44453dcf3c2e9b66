#pragma once

// The workplaces, staff names and expense notes the benchmarks' sales rows
// take turns with.

namespace sample {

inline const char* const places[] = {"서울 본사",   "부산 지점",   "대구 물류센터", "인천 공항점",
                                     "광주 영업소", "대전 연구소", "수원 사업장"};
inline const char* const staff[] = {"김민준", "이서연", "박지호", "최유나", "정하늘",
                                    "강도윤", "조수아", "윤서준", "임지우"};
inline const char* const notes[] = {
    "교통비 및 주차비", "거래처 접대 식대", "사무용품 구입", "출장 숙박비 (2박)", "",
    "택배 발송비",      "회의실 대여료"};

} // namespace sample
